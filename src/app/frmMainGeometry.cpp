#include "frmMain.h"
#include "ui_frmMain.h"

#include "WindowGeometry.h"

#include <QScreen>

using namespace WindowGeometry;

namespace {

void placeInTwips(
    QWidget *widget, float left, float top, float width, float height, float tx, float ty)
{
    widget->setGeometry(
        toPixels(left, tx), toPixels(top, ty), toPixels(width, tx), toPixels(height, ty));
}

} // namespace

void frmMain::SetControlDimensions()
{
    const float tx = twipsPerPixelX();
    const float ty = twipsPerPixelY();
    const ControlDimensions d = controlDimensions(m_state.iWidth, m_state.iHeight, tx, ty);
    placeInTwips(ui->VX, VideoLeft, ViewsTop, d.viewWidth, d.viewHeight, tx, ty);
    placeInTwips(ui->Picture2, d.picture2Left, ViewsTop, d.viewWidth, d.viewHeight, tx, ty);
    ui->Picture2->RefreshView();
    ui->Frame3->move(toPixels(VideoLeft, tx), toPixels(d.frame3Top, ty));
}

void frmMain::SetLayout()
{
    const float tx = twipsPerPixelX();
    const float ty = twipsPerPixelY();
    const float height = outerHeight(m_state.iHeight, ty, float(ui->Frame3->height()) * ty);
    const float width = outerWidth(
        m_state.iWidth, float(ui->Picture2->width()) * tx, float(ui->Picture2->x()) * tx);
    applyOuterSize(width, height);
    ui->Picture2->setVisible(true);
}

// The outer size counts the window manager's frame, which Qt does not size: take off
// whatever frame the window has now (none before it is first shown).
void frmMain::applyOuterSize(float widthTwips, float heightTwips)
{
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize outer(
        toPixels(widthTwips, twipsPerPixelX()), toPixels(heightTwips, twipsPerPixelY()));
    setFixedSize(outer - frame);
}

float frmMain::twipsPerPixelX() const
{
    return twipsPerPixel(screen()->logicalDotsPerInchX());
}

float frmMain::twipsPerPixelY() const
{
    return twipsPerPixel(screen()->logicalDotsPerInchY());
}
