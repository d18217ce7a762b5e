#include "frmAbout.h"
#include "ui_frmAbout.h"

#include "WindowGeometry.h"
#include "commands/ProgramVersion.h"

#include <QPainter>
#include <QScreen>

// The pictures live in a static library; make sure they are linked in.
static void initAboutResources()
{
    Q_INIT_RESOURCE(about);
    Q_INIT_RESOURCE(vuestrel);
}

namespace {

// The window was designed in twips; these keep it the same size on paper at any DPI.
constexpr float WidthTwips = 6495;
constexpr float HeightTwips = 2115;
constexpr float LabelTopTwips = 1800;
constexpr float LabelHeightTwips = 375;

void paintWhite(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
    , ui(std::make_unique<Ui::frmAbout>())
{
    initAboutResources();
    ui->setupUi(this);
    m_background.load(QStringLiteral(":/about/about.png"));
    paintWhite(this);
    paintWhite(ui->lblStatus);
    applyTwipsLayout();
    ui->lblStatus->setText(statusText());
}

frmAbout::~frmAbout() = default;

QString frmAbout::statusText()
{
    return QStringLiteral("Vuestrel-Divo personal webcam    Version: ") + ProgramVersion::text();
}

QPoint frmAbout::centredPosition(const QRect &mainOuter, const QSize &aboutOuter)
{
    return {(mainOuter.width() - aboutOuter.width()) / 2 + mainOuter.left(),
        (mainOuter.height() - aboutOuter.height()) / 2 + mainOuter.top()};
}

// move() places the outer top-left of a window, which is what the centring works out.
void frmAbout::centreOver(const QWidget *mainWindow)
{
    move(centredPosition(mainWindow->frameGeometry(), outerSize(mainWindow)));
}

// Before it is first shown the window has no frame yet; the window manager will give it
// the same decoration as the main window, so that is what is counted.
QSize frmAbout::outerSize(const QWidget *mainWindow) const
{
    if (isVisible())
        return frameGeometry().size();
    return size() + (mainWindow->frameGeometry().size() - mainWindow->size());
}

void frmAbout::applyTwipsLayout()
{
    using WindowGeometry::toPixels;
    const QScreen *display = screen();
    const float tx = WindowGeometry::twipsPerPixel(display->logicalDotsPerInchX());
    const float ty = WindowGeometry::twipsPerPixel(display->logicalDotsPerInchY());
    setFixedSize(toPixels(WidthTwips, tx), toPixels(HeightTwips, ty));
    ui->lblStatus->setGeometry(
        0, toPixels(LabelTopTwips, ty), toPixels(WidthTwips, tx), toPixels(LabelHeightTwips, ty));
}

void frmAbout::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
}
