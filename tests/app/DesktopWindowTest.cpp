#include "DesktopWindowTest.h"
#include "WindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QWindow>

namespace {

// The resolution the desktop was set to (run_on_desktop.sh), not the one Qt reports: Qt's
// own scaling would report 96 at any resolution and magnify the window instead.
int dpi()
{
    const int set = qEnvironmentVariableIntValue("VD_DESKTOP_DPI");
    return set > 0 ? set : 96;
}

bool onWayland()
{
    return QGuiApplication::platformName() == "wayland";
}

QString runXprop(const QStringList &arguments)
{
    QProcess xprop;
    xprop.start("xprop", arguments);
    return xprop.waitForFinished(5000) ? QString::fromLocal8Bit(xprop.readAllStandardOutput())
                                       : QString();
}

QString windowProperty(const QWidget &window, const char *property)
{
    return runXprop({"-id", QString::number(window.winId()), property});
}

bool windowManagerSupports(const char *hint)
{
    return runXprop({"-root", "_NET_SUPPORTED"}).contains(QLatin1String(hint));
}

// Some window managers (weston's for Xwayland) do not say how large their frames are; the
// window then keeps the designed outer size as its client size rather than guess.
bool frameExtentsPublished()
{
    static const bool published
        = QGuiApplication::platformName() != "xcb" || windowManagerSupports("_NET_FRAME_EXTENTS");
    return published;
}

// Shown, framed by the window manager (or by Qt's own title bar on Wayland), and fitted to
// its frame.
void showFramed(frmMain &window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (frameExtentsPublished())
        QVERIFY2(QTest::qWaitFor([&] { return window.frameGeometry() != window.geometry(); }, 5000),
            "no frame: is a window manager running?");
    QTest::qWait(200); // let a late frame-extents change arrive and be answered
}

// The size the desktop shows: with the frame where its size is known, else the client area.
QSize shownSize(const QWidget &window)
{
    return frameExtentsPublished() ? window.frameGeometry().size() : window.size();
}

QSize designedSize(int width, int height)
{
    // 8295 x 6775 and 10000 x 8575 twips at 15 twips per pixel; 8295 x 6415 and
    // 8295 x 7855 at 12.
    if (width == 160)
        return dpi() == 96 ? QSize(553, 452) : QSize(691, 535);
    Q_ASSERT(width == 320 && height == 240);
    return dpi() == 96 ? QSize(667, 572) : QSize(691, 655);
}

void compareLayout(const WindowFixture &f, int width, int height)
{
    QCOMPARE(shownSize(*f.window), designedSize(width, height));
    QCOMPARE(f.find<QWidget>("VX")->size(), QSize(width, height));
    QCOMPARE(f.find<QWidget>("Picture2")->size(), QSize(width, height));
    // Nothing of the lower panel is cut off by the window's edge.
    QWidget *panel = f.find<QWidget>("Frame3");
    QVERIFY(panel->geometry().bottom() < f.window->centralWidget()->height());
}

} // namespace

void DesktopWindowTest::initTestCase()
{
    if (QGuiApplication::platformName() != "xcb" && !onWayland())
        QSKIP("needs a desktop; run through run_on_desktop.sh or run_on_wayland.sh");
    QVERIFY2(dpi() == 96 || dpi() == 120, qPrintable(QString::number(dpi())));
    // The window lays itself out at the desktop's resolution, in device pixels.
    QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()), dpi());
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.0);
}

void DesktopWindowTest::outerSizeIncludesTheFrame_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("160x120") << 160 << 120;
    QTest::newRow("320x240") << 320 << 240;
}

// The designed sizes are outer sizes, frame included; the views show the frame size.
void DesktopWindowTest::outerSizeIncludesTheFrame()
{
    QFETCH(int, width);
    QFETCH(int, height);
    VideoEnvironment video("test");
    WindowFixture f(true,
        {{"iWidth", QString::number(width)}, {"iHeight", QString::number(height)},
            {"EnableFTP", "0"}});
    showFramed(*f.window);
    compareLayout(f, width, height);
}

// Once framed, the window follows each change of the frame size, both ways.
void DesktopWindowTest::frameSizeChangeRefitsTheWindow()
{
    VideoEnvironment video("test");
    WindowFixture f(true, {{"iWidth", "320"}, {"iHeight", "240"}, {"EnableFTP", "0"}});
    showFramed(*f.window);
    for (const auto &[action, width, height] : {std::tuple("mnuPopUp160", 160, 120),
             std::tuple("mnuPopUp320", 320, 240), std::tuple("mnuPopUp160", 160, 120)}) {
        f.find<QAction>(action)->trigger();
        QVERIFY(QTest::qWaitFor(
            [&] { return shownSize(*f.window) == designedSize(width, height); }, 5000));
        QTest::qWait(200); // a late reply from the desktop must not undo the fit
        compareLayout(f, width, height);
    }
}

void DesktopWindowTest::noMaximiseAction()
{
    if (onWayland() || !windowManagerSupports("_NET_WM_ALLOWED_ACTIONS"))
        QSKIP("the desktop announces no allowed actions; see maximiseIsRefused");
    WindowFixture f;
    showFramed(*f.window);
    const QString actions = windowProperty(*f.window, "_NET_WM_ALLOWED_ACTIONS");
    QVERIFY2(actions.contains("_NET_WM_ACTION_CLOSE"), qPrintable(actions));
    QVERIFY2(actions.contains("_NET_WM_ACTION_MINIMIZE"), qPrintable(actions));
    QVERIFY2(!actions.contains("MAXIMIZE"), qPrintable(actions));
}

// Asked the way a title bar's maximise button asks (Qt's own on Wayland offers one even to a
// fixed-size window): the window stays at its size, and on Wayland the compositor never
// insists on the screen's size, which would end the connection and the program.
void DesktopWindowTest::maximiseIsRefused()
{
    VideoEnvironment video("test");
    WindowFixture f;
    showFramed(*f.window);
    const QSize before = shownSize(*f.window);
    QWindow *window = f.window->windowHandle();
    for (int click = 0; click < 2; ++click) {
        window->setWindowStates(window->windowStates() ^ Qt::WindowMaximized);
        QTest::qWait(1000); // the compositor's answer, and a second thought
        QVERIFY(!f.window->isMaximized());
        QCOMPARE(window->windowStates() & Qt::WindowMaximized, Qt::WindowStates());
        QCOMPARE(shownSize(*f.window), before);
    }
    // Still connected, still working: a frame-size change is fitted as before.
    f.find<QAction>("mnuPopUp320")->trigger();
    QVERIFY(QTest::qWaitFor([&] { return shownSize(*f.window) == designedSize(320, 240); }, 5000));
}

// The view shows the capture whatever the desktop does with the clipboard (a compositor with
// no seat, as here on Wayland, takes nothing).
void DesktopWindowTest::captureReachesTheView()
{
    WindowFixture f;
    showFramed(*f.window);
    f.find<QPushButton>("cmdSend")->click();
    const QImage held = f.find<ImageView>("Picture2")->picture();
    QCOMPARE(held.size(), QSize(160, 120));
    QCOMPARE(held.pixelColor(80, 1), QColor(255, 0, 0)); // the capture's frame
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // What the view paints is the capture, not an empty widget.
    const QImage shown = f.find<QWidget>("Picture2")->grab().toImage();
    QCOMPARE(shown.pixelColor(80, 1), QColor(255, 0, 0));
}

// A platform that cannot tell the window where it stands (Wayland) gets no say over the
// stored position: the next start on X11 finds the one saved there.
void DesktopWindowTest::positionIsKeptWhereUnknown()
{
    WindowFixture f(true, {{"MainLeft", "3000"}, {"MainTop", "4500"}, {"EnableFTP", "0"}});
    showFramed(*f.window);
    const QPoint shownAt = f.window->frameGeometry().topLeft();
    f.window->close();
    if (onWayland()) {
        QCOMPARE(StoredSettings::read("MainLeft").toString(), QString("3000"));
        QCOMPARE(StoredSettings::read("MainTop").toString(), QString("4500"));
        return;
    }
    // On X11 the frame's place, in twips.
    const float twipsPerPixel = 1440.0f / float(dpi());
    QCOMPARE(StoredSettings::read("MainLeft").toFloat(), float(shownAt.x()) * twipsPerPixel);
    QCOMPARE(StoredSettings::read("MainTop").toFloat(), float(shownAt.y()) * twipsPerPixel);
}

// Text that needs more room than its control has is cut off on the screen.
void DesktopWindowTest::labelsAreNotCut()
{
    WindowFixture f;
    showFramed(*f.window);
    for (QCheckBox *box : f.window->findChildren<QCheckBox *>()) {
        if (!box->text().isEmpty())
            QVERIFY2(box->sizeHint().width() <= box->width(), qPrintable(box->text()));
    }
    for (QLabel *label : f.window->findChildren<QLabel *>()) {
        if (label->wordWrap() || Qt::mightBeRichText(label->text()))
            continue;
        int needed = 0;
        for (const QString &line : label->text().split(u'\n'))
            needed = qMax(needed, label->fontMetrics().horizontalAdvance(line));
        if (!label->text().isEmpty() && label->isVisible())
            QVERIFY2(needed <= label->contentsRect().width(),
                qPrintable(QStringLiteral("%1: %2 of %3 pixels")
                               .arg(label->text())
                               .arg(needed)
                               .arg(label->contentsRect().width())));
    }
}
