/*
 * Checks the window's arithmetic in twips against worked figures, then drives a log model, a check
 * box and a colour swatch without showing a window. The table tests come in pairs: a _data slot
 * fills the rows, and Qt Test runs the slot of the same name once per row, where QTEST compares a
 * result with the named column. The remaining tests build their own objects, so no state passes
 * from one to another. Signal spies count what the objects announce, next to the checks of what
 * they hold.
 */
#include "GeometryAndWidgetsTest.h"

#include "ColorSwatch.h"
#include "StatusLogModel.h"
#include "ToggleCheckBox.h"
#include "WindowGeometry.h"

#include <QSignalSpy>
#include <QTest>

using namespace WindowGeometry;

// Offsets that hold in each row, in twips: picture2Left is viewWidth + 240, frame3Top is
// viewHeight + 100 and the window's height is viewHeight + 4975. Its width is viewWidth +
// picture2Left + 160, but at least 8295. For 320x240 at 15 that is 4800 + 5040 + 160 = 10000; at
// 12 it is 3840 + 4080 + 160 = 8080, so the minimum applies.
void GeometryAndWidgetsTest::geometry_data()
{
    QTest::addColumn<float>("tpp");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<float>("viewWidth");
    QTest::addColumn<float>("viewHeight");
    QTest::addColumn<float>("picture2Left");
    QTest::addColumn<float>("frame3Top");
    QTest::addColumn<float>("windowWidth");
    QTest::addColumn<float>("windowHeight");
    QTest::newRow("160x120 @15") << 15.f << 160 << 120 << 2400.f << 1800.f << 2640.f << 1900.f
                                 << 8295.f << 6775.f;
    QTest::newRow("240x180 @15") << 15.f << 240 << 180 << 3600.f << 2700.f << 3840.f << 2800.f
                                 << 8295.f << 7675.f;
    QTest::newRow("320x240 @15") << 15.f << 320 << 240 << 4800.f << 3600.f << 5040.f << 3700.f
                                 << 10000.f << 8575.f;
    QTest::newRow("320x240 @12") << 12.f << 320 << 240 << 3840.f << 2880.f << 4080.f << 2980.f
                                 << 8295.f << 7855.f;
}

void GeometryAndWidgetsTest::geometry()
{
    QFETCH(float, tpp);
    QFETCH(int, w);
    QFETCH(int, h);
    const ControlDimensions d = controlDimensions(w, h, tpp, tpp);
    QTEST(d.viewWidth, "viewWidth");
    QTEST(d.viewHeight, "viewHeight");
    QTEST(d.picture2Left, "picture2Left");
    QTEST(d.frame3Top, "frame3Top");
    QTEST(outerWidth(w, d.viewWidth, d.picture2Left), "windowWidth");
    QTEST(outerHeight(h, tpp, Frame3Height), "windowHeight");
    // Both views show exactly the frame size in pixels.
    QCOMPARE(toPixels(d.viewWidth, tpp), w);
    QCOMPARE(toPixels(d.viewHeight, tpp), h);
}

// The first two calls sit on the edge of the minimum: 8035 + 100 + 160 is exactly 8295, and one
// twip more must come through as 8296. A frame width of zero or less gives the minimum, however
// large the other arguments are.
void GeometryAndWidgetsTest::narrowWindowKeepsMinimumWidth()
{
    QCOMPARE(outerWidth(1, 8295.f - 160.f - 100.f, 100.f), 8295.f); // r exactly 8295
    QCOMPARE(outerWidth(1, 8296.f - 160.f - 100.f, 100.f), 8296.f);
    QCOMPARE(outerWidth(0, 20000.f, 20000.f), 8295.f);
    QCOMPARE(outerWidth(-5, 20000.f, 20000.f), 8295.f);
}

void GeometryAndWidgetsTest::titleBarReachable_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("reachable");
    // A 553 x 452 window with a 24-row title bar on two 1280 x 1024 screens side by side,
    // under a 32-row panel on the left one.
    QTest::newRow("on the first screen") << QPoint(80, 80) << true;
    QTest::newRow("on the second screen") << QPoint(1400, 0) << true;
    QTest::newRow("across both") << QPoint(1000, 100) << true;
    QTest::newRow("under the panel") << QPoint(80, 20) << false;
    QTest::newRow("saved under Wayland") << QPoint(-3, -30) << false;
    QTest::newRow("above every screen") << QPoint(200, -24) << false;
    // The bar's 24 rows must end by the screen's lower edge at 1024: 1010 + 24 is 1034, while 1000
    // + 24 just fits.
    QTest::newRow("bar cut by the bottom") << QPoint(200, 1010) << false;
    QTest::newRow("last rows of the bar fit") << QPoint(200, 1000) << true;
    // The limit is 48 columns: at -505 the window still shows 553 - 505 = 48 of them, at -506 only
    // 47. On the right, 2560 - 2513 is 47 as well.
    QTest::newRow("a hand's width left") << QPoint(-505, 300) << true;
    QTest::newRow("less than that") << QPoint(-506, 300) << false;
    QTest::newRow("past the right edge") << QPoint(2513, 300) << false;
    QTest::newRow("a monitor unplugged since") << QPoint(3000, 300) << false;
}

void GeometryAndWidgetsTest::titleBarReachable()
{
    QFETCH(QPoint, at);
    const QList<QRect> screens{QRect(0, 32, 1280, 992), QRect(1280, 0, 1280, 1024)};
    // The qualified name is needed: inside this slot the plain one would find the slot itself.
    QTEST(WindowGeometry::titleBarReachable(QRect(at, QSize(553, 452)), 24, screens), "reachable");
}

void GeometryAndWidgetsTest::twipsPerPixelFromResolution_data()
{
    QTest::addColumn<qreal>("dotsPerInch");
    QTest::addColumn<float>("expected");
    // An inch has 1440 twips, so 1440 / 96 = 15 and 1440 / 120 = 12.
    QTest::newRow("96 DPI") << qreal(96) << 15.f;
    QTest::newRow("120 DPI") << qreal(120) << 12.f;
    // A screen that reports no resolution is taken for the common 96 DPI.
    QTest::newRow("no DPI") << qreal(0) << 15.f;
    QTest::newRow("negative DPI") << qreal(-96) << 15.f;
}

void GeometryAndWidgetsTest::twipsPerPixelFromResolution()
{
    QFETCH(qreal, dotsPerInch);
    QTEST(twipsPerPixel(dotsPerInch), "expected");
}

void GeometryAndWidgetsTest::statusLogNewestFirst()
{
    StatusLogModel log;
    QSignalSpy inserted(&log, &QAbstractItemModel::rowsInserted);
    log.prepend("first");
    log.prepend("second");
    log.prepend("third");
    QCOMPARE(log.rowCount(), 3);
    QCOMPARE(log.data(log.index(0)).toString(), QString("third"));
    QCOMPARE(log.data(log.index(2)).toString(), QString("first"));
    QCOMPARE(inserted.count(), 3);
    QCOMPARE(inserted.last().at(1).toInt(), 0); // always inserted at the top

    // These go on top of the three lines above, so the oldest ends at row 300002; the model must
    // not drop old lines at this length.
    for (int i = 0; i < 300000; ++i)
        log.prepend(QString::number(i));
    QCOMPARE(log.rowCount(), 300003);
    QCOMPARE(log.line(0), QString("299999"));
    QCOMPARE(log.line(300002), QString("first"));
}

// From 2 the first click leads to 1, not to 0; after that the clicks swap 0 and 1, and none of
// them brings 2 back.
void GeometryAndWidgetsTest::checkBoxClickTogglesOnlyOffAndOn()
{
    ToggleCheckBox box;
    QCOMPARE(box.value(), 0);
    QVERIFY(box.setValue(2));
    QCOMPARE(box.value(), 2);
    QList<int> seen;
    for (int i = 0; i < 4; ++i) {
        box.click();
        seen << box.value();
    }
    QCOMPARE(seen, QList<int>({1, 0, 1, 0}));
}

void GeometryAndWidgetsTest::checkBoxRefusesOtherStates()
{
    ToggleCheckBox box;
    box.setValue(1);
    // Created after setValue(1), so it counts only what the refused calls emit, which must be
    // nothing.
    QSignalSpy changed(&box, &QCheckBox::stateChanged);
    QVERIFY(!box.setValue(5));
    QVERIFY(!box.setValue(-1));
    QCOMPARE(box.value(), 1);
    QCOMPARE(changed.count(), 0);
}

// Neither setting the colour from code nor a right click emits clicked; the left click and the
// space bar add one each, hence 2.
void GeometryAndWidgetsTest::swatchRespondsToUserOnly()
{
    ColorSwatch swatch;
    swatch.resize(12, 12);
    QSignalSpy clicked(&swatch, &ColorSwatch::clicked);
    swatch.setColor(Qt::red);
    QCOMPARE(swatch.color(), QColor(Qt::red));
    QCOMPARE(clicked.count(), 0);
    QTest::mouseClick(&swatch, Qt::RightButton);
    QCOMPARE(clicked.count(), 0);
    QTest::mouseClick(&swatch, Qt::LeftButton);
    QTest::keyClick(&swatch, Qt::Key_Space);
    QCOMPARE(clicked.count(), 2);
}
