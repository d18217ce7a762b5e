#include "frmMain.h"
#include "ui_frmMain.h"

#include "DesktopSupport.h"
#include "WindowGeometry.h"

#include <QCheckBox>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>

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
    const float height = outerHeight(m_state.iHeight, ty, Frame3Height);
    const float width = outerWidth(
        m_state.iWidth, float(ui->Picture2->width()) * tx, float(ui->Picture2->x()) * tx);
    applyOuterSize(width, height);
    ui->Picture2->setVisible(true);
}

// The outer size counts the window manager's frame, which Qt does not size. The frame is
// known only some time after the window is first shown, so the size is fitted again
// whenever the frame may have changed (see event()). Without a window manager, or under one
// that does not say how large its frame is, the client area is the outer size: a frame
// guessed from the window tree may count shadows, and the panels would be cut off.
void frmMain::applyOuterSize(float widthTwips, float heightTwips)
{
    m_outerSize
        = QSize(toPixels(widthTwips, twipsPerPixelX()), toPixels(heightTwips, twipsPerPixelY()));
    fitOuterSize();
}

void frmMain::fitOuterSize()
{
    if (m_outerSize.isEmpty() || isMinimized() || isMaximized() || isFullScreen())
        return; // the size is the designed one only in the normal state
    const QSize frame
        = m_frameSizeReported ? frameGeometry().size() - geometry().size() : QSize(0, 0);
    const QSize client = m_outerSize - frame;
    if (client != size() || minimumSize() != maximumSize())
        setFixedSize(client);
}

// The stored position is taken only where the platform places windows where they are asked
// to be. One that would leave the title bar out of every screen's reach (a monitor
// unplugged since, or a position saved wrongly) is not taken: the window manager places the
// window, as it would any new one.
void frmMain::restorePosition()
{
    const std::optional<QPoint> stored = std::exchange(m_storedPosition, std::nullopt);
    if (!stored || !DesktopSupport::reportsWindowPositions())
        return;
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    const QRect outer(*stored, m_outerSize.isEmpty() ? frameGeometry().size() : m_outerSize);
    if (WindowGeometry::titleBarReachable(
            outer, style()->pixelMetric(QStyle::PM_TitleBarHeight), screens))
        move(*stored);
}

// The window was laid out in pixels for 15 twips per pixel (96 DPI); on a screen with
// another resolution every control keeps its designed place and size in twips, as the
// fonts grow with the resolution too.
void frmMain::scaleDesignToScreen()
{
    const qreal fx = 15.0 / twipsPerPixelX();
    const qreal fy = 15.0 / twipsPerPixelY();
    if (qFuzzyCompare(fx, 1.0) && qFuzzyCompare(fy, 1.0))
        return;
    for (QWidget *control : ui->centralwidget->findChildren<QWidget *>()) {
        if (control->objectName().isEmpty() || control->objectName().startsWith(u"qt_"))
            continue; // a part Qt made inside a control, which the control lays out
        const QRect r = control->geometry();
        control->setGeometry(qRound(r.x() * fx), qRound(r.y() * fy), qRound(r.width() * fx),
            qRound(r.height() * fy));
    }
}

// The designed sizes were made for a narrower dialog font than the ones a Linux desktop
// has; where the font in use needs more room, a label or a check box grows to the right
// rather than cut its text.
void frmMain::fitTextControls()
{
    for (QLabel *label : ui->centralwidget->findChildren<QLabel *>()) {
        if (label->wordWrap() || Qt::mightBeRichText(label->text()))
            continue; // laid out in rows of its own
        const int frame = label->width() - label->contentsRect().width();
        int needed = 0;
        for (const QString &line : label->text().split(u'\n'))
            needed = qMax(needed, label->fontMetrics().horizontalAdvance(line) + frame);
        if (!label->text().isEmpty() && needed > label->width())
            label->resize(needed, label->height());
    }
    for (QCheckBox *box : ui->centralwidget->findChildren<QCheckBox *>()) {
        if (!box->text().isEmpty() && box->sizeHint().width() > box->width())
            box->resize(box->sizeHint().width(), box->height());
    }
}

float frmMain::twipsPerPixelX() const
{
    return twipsPerPixel(screen()->logicalDotsPerInchX());
}

float frmMain::twipsPerPixelY() const
{
    return twipsPerPixel(screen()->logicalDotsPerInchY());
}
