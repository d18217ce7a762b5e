#include "DesktopWindowTest.h"
#include "WindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTextDocument>

namespace {

int dpi()
{
    return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
}

// Shown, framed by the window manager, and fitted to its frame.
void showFramed(frmMain &window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(QTest::qWaitFor([&] { return window.frameGeometry() != window.geometry(); }, 5000),
        "no frame: is a window manager running?");
    QTest::qWait(200); // let a late frame-extents change arrive and be answered
}

QString windowProperty(const QWidget &window, const char *property)
{
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(window.winId()), property});
    return xprop.waitForFinished(5000) ? QString::fromLocal8Bit(xprop.readAllStandardOutput())
                                       : QString();
}

} // namespace

void DesktopWindowTest::initTestCase()
{
    if (QGuiApplication::platformName() != "xcb")
        QSKIP("needs an X display; run through run_on_desktop.sh");
    QVERIFY2(dpi() == 96 || dpi() == 120, qPrintable(QString::number(dpi())));
}

void DesktopWindowTest::outerSizeIncludesTheFrame_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("at96");
    QTest::addColumn<QSize>("at120");
    // 8295 x 6775 and 10000 x 8575 twips at 15 twips per pixel; 8295 x 6415 and
    // 8295 x 7855 at 12.
    QTest::newRow("160x120") << 160 << 120 << QSize(553, 452) << QSize(691, 535);
    QTest::newRow("320x240") << 320 << 240 << QSize(667, 572) << QSize(691, 655);
}

// The designed sizes are outer sizes, frame included; the views show the frame size.
void DesktopWindowTest::outerSizeIncludesTheFrame()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QSize, at96);
    QFETCH(QSize, at120);
    VideoEnvironment video("test");
    WindowFixture f(true,
        {{"iWidth", QString::number(width)}, {"iHeight", QString::number(height)},
            {"EnableFTP", "0"}});
    showFramed(*f.window);
    QCOMPARE(f.window->frameGeometry().size(), dpi() == 96 ? at96 : at120);
    QCOMPARE(f.find<QWidget>("VX")->size(), QSize(width, height));
    QCOMPARE(f.find<QWidget>("Picture2")->size(), QSize(width, height));
    // Nothing of the lower panel is cut off by the window's edge.
    QWidget *panel = f.find<QWidget>("Frame3");
    QVERIFY(panel->geometry().bottom() < f.window->centralWidget()->height());
}

void DesktopWindowTest::noMaximiseAction()
{
    WindowFixture f;
    showFramed(*f.window);
    const QString actions = windowProperty(*f.window, "_NET_WM_ALLOWED_ACTIONS");
    QVERIFY2(actions.contains("_NET_WM_ACTION_CLOSE"), qPrintable(actions));
    QVERIFY2(actions.contains("_NET_WM_ACTION_MINIMIZE"), qPrintable(actions));
    QVERIFY2(!actions.contains("MAXIMIZE"), qPrintable(actions));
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
