#include "TestPatternTest.h"

#include <QTest>

void TestPatternTest::appliesSizesLikeADriver_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("applied");
    QTest::newRow("any even size") << "" << QSize(322, 242) << QSize(322, 242);
    // Both numbers are odd here, so 161 becomes 160 and 121 becomes 120. The rows below it take
    // the limits from both ends: 32x24 at the bottom and 3840x2160 at the top.
    QTest::newRow("odd rounds down to even") << "" << QSize(161, 121) << QSize(160, 120);
    QTest::newRow("too small clamps") << "" << QSize(3, 0) << QSize(32, 24);
    QTest::newRow("too large clamps") << "" << QSize(5000, 4000) << QSize(3840, 2160);
    QTest::newRow("negative clamps") << "" << QSize(-320, -240) << QSize(32, 24);
    QTest::newRow("listed size") << "sizes=160x120,320x240" << QSize(320, 240) << QSize(320, 240);
    // With a list given, a size outside it is neither rounded nor clamped. 640x480 leaves the
    // device at 160x120, the size the test sets beforehand.
    QTest::newRow("unlisted keeps the old size")
        << "sizes=160x120,320x240" << QSize(640, 480) << QSize(160, 120);
}

void TestPatternTest::appliesSizesLikeADriver()
{
    QFETCH(QString, options);
    QFETCH(QSize, wanted);
    QFETCH(QSize, applied);
    TestPatternDevice device(options, clock());
    QVERIFY(device.open());
    // Gives the device a known size before the real request, so that the unlisted row has an old
    // size to keep. 160x120 is in that row's list too.
    QVERIFY(device.setFrameSize(QSize(160, 120)));
    // A size that cannot be had is still a success; the result carries the size really in force,
    // and the frame below must agree with it.
    const VideoResult<QSize> result = device.setFrameSize(wanted);
    QVERIFY(result);
    QCOMPARE(result.value(), applied);
    QVERIFY(device.startStreaming());
    const QImage frame = device.newestFrame().image;
    QCOMPARE(frame.size(), applied);
    QCOMPARE(frame.format(), QImage::Format_RGB32);
}

void TestPatternTest::picturesMoveWithTheClock()
{
    TestPatternDevice device({}, clock());
    QVERIFY(!device.startStreaming()); // not open yet
    QVERIFY(device.open());
    QVERIFY(device.startStreaming());
    const VideoFrame first = device.newestFrame();
    QCOMPARE(device.newestFrame().sequence, first.sequence); // no time, no new frame
    // A timeout of 0 asks without waiting. The answer is no until a frame newer than the given
    // sequence number is due.
    QVERIFY(!device.waitForFrame(first.sequence, 0));

    // A frame lasts 33.3 ms, so 34 is the smallest whole step that reaches the next one, and it
    // stays well short of the 66.7 ms that would bring two.
    m_now = m_now.addMSecs(34); // one frame at 30 per second
    QVERIFY(device.waitForFrame(first.sequence, 0));
    const VideoFrame second = device.newestFrame();
    QCOMPARE(second.sequence, first.sequence + 1);
    // The upper half alone is compared, because the frame number at the bottom changes as well and
    // would hide bars that stand still.
    const QImage bars1 = first.image.copy(0, 0, first.image.width(), first.image.height() / 2);
    const QImage bars2 = second.image.copy(0, 0, second.image.width(), second.image.height() / 2);
    QVERIFY2(bars1 != bars2, "the bars must move");
    // The caption is looked for in the lowest eighth of the picture: 30 rows when the picture is
    // 240 high.
    const int band = first.image.height() / 8;
    const auto caption = [band](const QImage &image) {
        return image.copy(0, image.height() - band, image.width(), band);
    };
    QVERIFY2(caption(first.image) != caption(second.image), "the frame number must change");

    device.stopStreaming();
    QVERIFY(device.newestFrame().image.isNull());
}

// A row's value must differ from the control's default, or the picture would not change:
// brightness starts at 128, so 200 is used. It must also lie within the control's range, since the
// test expects to read back exactly what it wrote.
void TestPatternTest::controlsChangeThePicture_data()
{
    QTest::addColumn<quint32>("id");
    QTest::addColumn<qint32>("value");
    QTest::newRow("brightness") << quint32(V4L2_CID_BRIGHTNESS) << 200;
    QTest::newRow("contrast") << quint32(V4L2_CID_CONTRAST) << 40;
    QTest::newRow("saturation") << quint32(V4L2_CID_SATURATION) << 0;
    QTest::newRow("hue") << quint32(V4L2_CID_HUE) << 90;
    QTest::newRow("horizontal flip") << quint32(V4L2_CID_HFLIP) << 1;
    QTest::newRow("grey pattern") << quint32(V4L2_CID_TEST_PATTERN) << 1;
}

void TestPatternTest::controlsChangeThePicture()
{
    QFETCH(quint32, id);
    QFETCH(qint32, value);
    TestPatternDevice device({}, clock());
    QVERIFY(device.open() && device.startStreaming());
    // The clock stands still from here to the second picture, so neither the bars nor the frame
    // number can account for a difference.
    const QImage before = device.newestFrame().image;
    const VideoResult<qint32> readBack = device.setControl(id, value);
    QVERIFY(readBack);
    QCOMPARE(readBack.value(), value);
    const QImage after = device.newestFrame().image; // same moment: only the control differs
    QVERIFY(before != after);
}

void TestPatternTest::controlsClampAndRestore()
{
    TestPatternDevice device({}, clock());
    QVERIFY(device.open());
    QHash<QString, Kind> kinds;
    for (const VideoControl &control : device.controls())
        kinds.insert(control.name, control.kind);
    QCOMPARE(kinds.value("Brightness"), Kind::Integer);
    QCOMPARE(kinds.value("Horizontal Flip"), Kind::Boolean);
    QCOMPARE(kinds.value("Test Pattern"), Kind::Menu);
    QCOMPARE(kinds.value("Restore Defaults"), Kind::Button);

    // A value out of range is brought to the nearest limit and reported as applied, not as an
    // error: 999 becomes 255, and -999 becomes -180 for the hue. An unknown id, as below, is
    // refused instead.
    QCOMPARE(device.setControl(V4L2_CID_BRIGHTNESS, 999).value(), 255);
    QCOMPARE(device.setControl(V4L2_CID_HUE, -999).value(), -180);
    QVERIFY(!device.setControl(0x12345, 1));
    // This relies on the order of the list: the restoring button comes last and the brightness
    // first.
    const VideoControl button = device.controls().last();
    // A button keeps no value; writing to it is the press. The brightness was left at 255 above,
    // so finding 128 afterwards shows that the defaults are back.
    QVERIFY(device.setControl(button.id, 0));
    QCOMPARE(device.controls().first().value, 128);
}

void TestPatternTest::offersAShortModeList()
{
    TestPatternDevice any({}, clock());
    // The modes are asked for before open(), so a closed pattern device must be able to list them.
    QVERIFY(!any.modes().isEmpty());
    for (const VideoMode &mode : any.modes())
        QCOMPARE(mode.pixelFormat, quint32(V4L2_PIX_FMT_RGB24));

    TestPatternDevice listed(QStringLiteral("sizes=160x120,320x240"), clock());
    QVERIFY(listed.open());
    // A size occurs once for each frame rate it is offered at, so repeats are dropped here while
    // the order of first appearance is kept.
    QList<QSize> sizes;
    for (const VideoMode &mode : listed.modes()) {
        if (!sizes.contains(mode.size))
            sizes.append(mode.size);
    }
    QCOMPARE(sizes, (QList<QSize>{{160, 120}, {320, 240}}));
    // The last mode is the second listed size at its slow rate. Setting it must change both the
    // size, to 320x240, and the rate, to 15 frames per second.
    VideoMode slow = listed.modes().last();
    QCOMPARE(listed.setMode(slow).value(), QSize(320, 240));
    QCOMPARE(listed.currentMode().framesPerSecond(), 15.0);
}

void TestPatternTest::readsAndRefusesOptions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("read"); // what was understood, or the start of the refusal

    QTest::newRow("nothing") << ""
                             << "sizes= lost=0-0 object=0-0 light=0-0";
    // Times are given in seconds and kept in milliseconds, so 1.5-4 reads as 1500-4000. The colon
    // parts the options here, while the comma goes on with the list of sizes.
    QTest::newRow("colon-separated, as before")
        << "lost=1.5-4:sizes=240x180,320x240"
        << "sizes=240x180,320x240 lost=1500-4000 object=0-0 light=0-0";
    QTest::newRow("comma-separated scene")
        << "still,light=1-4,object=6-8"
        << "still sizes= lost=0-0 object=6000-8000 light=1000-4000";
    // A comma has two uses: 320x240 continues the list of sizes, and \"still\", not being a size,
    // starts the next option.
    QTest::newRow("sizes then more") << "sizes=160x120,320x240,still"
                                     << "still sizes=160x120,320x240 lost=0-0 object=0-0 light=0-0";
    QTest::newRow("unknown") << "still,sparkle"
                             << "Test pattern: unknown option \"sparkle\"";
    // A span has to run forwards: 8-6 is refused, not swapped.
    QTest::newRow("backwards span") << "object=8-6"
                                    << "Test pattern: bad value in \"object=8-6\"";
    QTest::newRow("no span") << "light"
                             << "Test pattern: bad value in \"light\"";
    // A bare size counts when it follows \"sizes=\"; after \"still\" it is an unknown option.
    QTest::newRow("stray size") << "still,320x240"
                                << "Test pattern: unknown option \"320x240\"";
}

void TestPatternTest::readsAndRefusesOptions()
{
    QFETCH(QString, text);
    QFETCH(QString, read);
    const TestPatternOptions options = TestPatternOptions::parse(text);
    // The parser picks the branch, not the table, and a row in the wrong branch fails: a refused
    // good row has no matching error text, and an accepted bad row has no matching summary.
    if (!options.ok()) {
        QVERIFY2(options.error.startsWith(read), qPrintable(options.error));
        QVERIFY(options.error.contains("known options"));
        // Building a device from bad options does not fail. The error comes out of open(), word
        // for word as the parser gave it.
        TestPatternDevice device(text, clock());
        const VideoStatus opened = device.open();
        QVERIFY(!opened);
        QCOMPARE(opened.error(), options.error);
        return;
    }
    QStringList sizes;
    for (const QSize &size : options.sizes)
        sizes << QString("%1x%2").arg(size.width()).arg(size.height());
    const auto span = [](const TestPatternOptions::Span &s) {
        return QString("%1-%2").arg(s.fromMs).arg(s.toMs);
    };
    // Writes the parsed options back in one fixed order, whatever order they were typed in, so a
    // single text comparison covers every field.
    const QString understood = QString(options.still ? "still " : "")
        + QString("sizes=%1 lost=%2 object=%3 light=%4")
              .arg(sizes.join(','), span(options.lost), span(options.object), span(options.light));
    QCOMPARE(understood, read);
}

// Still bars differ from frame to frame by their noise alone; the object is there only in
// its span, the light lifts the picture only in its own.
void TestPatternTest::scenesFollowTheClock()
{
    TestPatternDevice device("still,object=2-4,light=6-9", clock());
    QVERIFY(device.open());
    QVERIFY(device.startStreaming());
    // Times are counted from testEpoch, not from the previous call, so at(3000) means the same
    // moment wherever it stands.
    const auto at = [&](qint64 ms) {
        m_now = testEpoch.addMSecs(ms);
        return device.newestFrame().image;
    };
    const auto meanGrey = [](const QImage &image) {
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                sum += qGray(image.pixel(x, y));
        }
        return double(sum) / (image.width() * image.height());
    };
    const QImage first = at(0);
    const QImage second = at(500);
    QVERIFY(first != second);
    int largest = 0;
    // Looks at every third pixel both ways, about one in nine, and keeps the largest grey
    // difference. Noise may reach 6 levels; a moving bar edge would go far beyond that.
    for (int y = 0; y < first.height(); y += 3) {
        for (int x = 0; x < first.width(); x += 3)
            largest = std::max(largest, qAbs(qGray(first.pixel(x, y)) - qGray(second.pixel(x, y))));
    }
    QVERIFY2(largest <= 6, qPrintable(QString::number(largest)));

    // (160, 120) is the centre of a 320x240 picture. The test sets no size itself, so this point
    // depends on the size the device starts with.
    const QPoint middle(160, 120);
    const auto isObject = [&](const QImage &image) {
        // The object is mid grey, and the 4 levels of leeway in each colour leave room for the
        // noise.
        const QRgb pixel = image.pixel(middle);
        return qAbs(qRed(pixel) - 128) <= 4 && qAbs(qGreen(pixel) - 128) <= 4
            && qAbs(qBlue(pixel) - 128) <= 4;
    };
    // The span is 2000 to 4000 ms: 1900 and 4100 lie 100 ms outside it at either end, and 3000 is
    // its middle.
    QVERIFY(!isObject(at(1900)));
    QVERIFY(isObject(at(3000))); // halfway across, in the middle
    QVERIFY(!isObject(at(4100)));

    // At 5000 ms the object has gone and the light, due at 6000, is still off, so this is the
    // plain picture to measure against.
    const double plain = meanGrey(at(5000));
    // 7500 is halfway through the light's span. The mean grey must rise to about 1.4 times the
    // plain one, between 1.32 and 1.48, and fall back to within 2 levels after 9000.
    QVERIFY2(qAbs(meanGrey(at(7500)) / plain - 1.4) < 0.08,
        qPrintable(QString::number(meanGrey(at(7500)) / plain)));
    QVERIFY(qAbs(meanGrey(at(9500)) - plain) < 2);
}
