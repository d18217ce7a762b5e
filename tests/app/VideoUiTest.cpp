/*
 * Tests the live view and the Source and Format dialogs on a VideoCapture fed by a test pattern,
 * with time supplied by the test. Two clocks drive everything: one is read by the capture
 * component, the other by the pattern, and nextFrame advances them before it calls tick. Holding
 * the pattern's clock back while the other runs on looks like a dead camera, which is how
 * loseSource works. StrictCamera stands in for a device that clamps, locks or refuses changes, so
 * the dialogs must show what the device reports, not what was asked for. Tests start from
 * connectedCapture, except where a source without a picture is needed.
 */
#include "VideoUiTest.h"

#include "FormatDialog.h"
#include "LiveView.h"
#include "SourceDialog.h"
#include "video/TestPatternDevice.h"
#include "video/VideoCapture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <linux/videodev2.h>

using Kind = VideoControl::Kind;

namespace {

// A fixed start time makes the pattern's clock depend on the test's milliseconds alone, not on
// when the test runs.
const QDateTime testEpoch = QDateTime(QDate(2024, 5, 17), QTime(12, 0, 0));

// Fields not set here, such as the minimum and the flags, keep the defaults of VideoControl.
VideoControl control(quint32 id, const QString &name, Kind kind, qint32 max, qint32 value)
{
    VideoControl c;
    c.id = id;
    c.name = name;
    c.kind = kind;
    c.maximum = max;
    c.value = value;
    return c;
}

// A camera like the ones users have: it reports brightness up to 255 but stops at 200,
// manual exposure is switched off while automatic exposure is on, some controls are
// read-only or locked while streaming, and one refuses every change.
class StrictCamera : public TestPatternDevice
{
public:
    static constexpr qint32 brightnessLimit = 200;
    // Menu values, not positions: manual is value 1 at index 0, automatic is value 3 at index 1. A
    // dialog that sent the index would set the wrong mode.
    static constexpr qint32 autoExposure = 3, manualExposure = 1;

    using TestPatternDevice::TestPatternDevice;

    // Builds the list anew at each call, so a change of exposure mode shows up the next time the
    // controls are read. A dialog holding an older list would miss it.
    QList<VideoControl> controls() const override
    {
        QList<VideoControl> all = TestPatternDevice::controls();
        VideoControl exposureMode
            = control(V4L2_CID_EXPOSURE_AUTO, "Auto Exposure", Kind::Menu, 3, m_exposureMode);
        exposureMode.menuItems
            = {{manualExposure, "Manual Mode"}, {autoExposure, "Aperture Priority Mode"}};
        VideoControl exposure = control(
            V4L2_CID_EXPOSURE_ABSOLUTE, "Exposure Time, Absolute", Kind::Integer, 5000, 156);
        // Derived from the mode and not stored, so the two cannot disagree.
        exposure.inactive = m_exposureMode == autoExposure;
        VideoControl zoom = control(V4L2_CID_ZOOM_ABSOLUTE, "Zoom, Absolute", Kind::Integer, 10, 1);
        zoom.readOnly = true;
        VideoControl focus
            = control(V4L2_CID_FOCUS_AUTO, "Focus, Automatic Continuous", Kind::Boolean, 1, 1);
        // Grabbed means locked for now, as opposed to read-only for good; the dialog has to
        // disable the editor in both cases.
        focus.grabbed = true;
        VideoControl mains
            = control(V4L2_CID_POWER_LINE_FREQUENCY, "Power Line Frequency", Kind::Menu, 2, 1);
        mains.menuItems = {{0, "Disabled"}, {1, "50 Hz"}, {2, "60 Hz"}};
        return all << exposureMode << exposure << zoom << focus << mains;
    }

    // Success carries the value now in force, which may differ from the request: asking for
    // brightness 255 yields 200. Callers should show the result, not their own number.
    VideoResult<qint32> setControl(quint32 id, qint32 value) override
    {
        switch (id) {
        case V4L2_CID_BRIGHTNESS:
            return TestPatternDevice::setControl(id, std::min(value, brightnessLimit));
        case V4L2_CID_EXPOSURE_AUTO:
            m_exposureMode = value;
            return value;
        case V4L2_CID_POWER_LINE_FREQUENCY:
            // The value reported by controls() stays at 1, "50 Hz", which is what the dialog has
            // to return to.
            return VideoResult<qint32>::failure("Device or resource busy");
        default:
            return TestPatternDevice::setControl(id, value);
        }
    }

private:
    // Starts automatic, so the exposure time is inactive when a dialog first opens.
    qint32 m_exposureMode = autoExposure;
};

// Reads through the capture component and bypasses the dialog, so a test can tell a changed device
// from a changed editor. An unknown id gives -1, which none of the callers expects as a value.
qint32 deviceValue(const VideoCapture &capture, quint32 id)
{
    for (const VideoControl &c : capture.controls()) {
        if (c.id == id)
            return c.value;
    }
    return -1;
}

// grab() renders the widget even if it was never shown, so most view tests need no window on
// screen. RGB32 makes the result comparable with frames converted the same way.
QImage picture(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Adds one for each pixel with a grey level above 160. On a dark background this detects lettering
// without depending on the font.
int lightPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) > 160;
    }
    return count;
}

// Counts the paint events of the object it is installed on. Returning false lets each event
// through, so the widget still paints as usual.
class PaintCounter : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

// Null if the dialog has no button box, or the box lacks that button.
QPushButton *dialogButton(QDialog &dialog, QDialogButtonBox::StandardButton which)
{
    auto *box = dialog.findChild<QDialogButtonBox *>();
    return box ? box->button(which) : nullptr;
}

} // namespace

// Qt Test calls this before each test function and each data row, so time moved on or a halted
// pattern does not leak into the next one.
void VideoUiTest::init()
{
    m_ms = m_patternMs = 1000;
    m_patternFollows = true;
}

std::unique_ptr<VideoCapture> VideoUiTest::connectedCapture(Camera camera)
{
    // Reads the member at each call, not a copy, so nextFrame can move the pattern's time after
    // the device was made. The capture must therefore not outlive this test object.
    auto clock = [this] { return testEpoch.addMSecs(m_patternMs); };
    auto factory = [camera, clock]() -> std::unique_ptr<VideoDevice> {
        if (camera == Camera::Strict)
            return std::make_unique<StrictCamera>(QString(), clock);
        return std::make_unique<TestPatternDevice>(QString(), clock);
    };
    auto capture = std::make_unique<VideoCapture>(
        factory, [this] { return m_ms; }, false);
    // Named variables because SetFrameSize takes its arguments by reference.
    qint32 width = 160, height = 120;
    // Connect, set the size, then start the preview; the chain stops at the first step that fails.
    // qFatal ends the program, as QVERIFY cannot leave a function that returns a value.
    if (!capture->Connected(true) || !capture->SetFrameSize(width, height)
        || !capture->Preview(true))
        qFatal("the test pattern refused to start");
    return capture;
}

void VideoUiTest::nextFrame(VideoCapture &capture, qint64 ms)
{
    // Time moves before the tick, so the component and the pattern both see the new moment when it
    // looks for a frame.
    m_ms += ms;
    if (m_patternFollows)
        m_patternMs += ms;
    capture.tick();
}

// The pattern stops while the component's clock runs on, until it gives the source up.
void VideoUiTest::loseSource(VideoCapture &capture)
{
    m_patternFollows = false;
    QSignalSpy lost(&capture, &VideoCapture::sourceLost);
    // A frame taken in the next step would count as a sign of life and put off the loss, so it is
    // used up first, without moving the clock.
    nextFrame(capture, 0); // takes the frame still waiting, if any
    // One millisecond past the timeout, with no new frame from the halted pattern.
    nextFrame(capture, VideoCapture::stallTimeoutMs + 1);
    QCOMPARE(lost.count(), 1);
    // The pattern runs again, so a later retry finds a working source.
    m_patternFollows = true;
}

// --- Live view -----------------------------------------------------------------------------

void VideoUiTest::liveViewShowsTheNewestFrameAtTopLeft()
{
    auto capture = connectedCapture();
    LiveView view;
    view.resize(200, 150);
    view.setCapture(capture.get());
    QCOMPARE(view.accessibleName(), QString("Live picture"));

    nextFrame(*capture);
    const QImage first = capture->previewFrame();
    // No events are processed between the two frames, so the view must replace the first one
    // rather than queue both.
    nextFrame(*capture); // arrives before the view had a chance to paint the first
    const QImage newest = capture->previewFrame();
    QVERIFY(!first.isNull());
    QVERIFY(first != newest);
    QCOMPARE(view.frame(), newest);

    const QImage shown = picture(view);
    QCOMPARE(shown.copy(0, 0, 160, 120), newest.convertToFormat(QImage::Format_RGB32));
    const QColor neutral = view.palette().color(QPalette::Window);
    // The view is 200x150 and the frame 160x120, so x 180 lies to the right of the picture and y
    // 140, below, lies under it.
    QCOMPARE(QColor(shown.pixel(180, 10)), neutral);
    QCOMPARE(QColor(shown.pixel(10, 140)), neutral);
}

void VideoUiTest::liveViewWithoutPictureIsNeutral_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("no component") << "none";
    QTest::newRow("no device") << "no device";
    QTest::newRow("connected, preview not started") << "idle";
}

void VideoUiTest::liveViewWithoutPictureIsNeutral()
{
    QFETCH(QString, source);
    // A factory that returns null stands for a machine without a camera.
    VideoCapture noDevice([] { return nullptr; }, [] { return 0; }, false);
    VideoCapture idle(
        [] { return std::make_unique<TestPatternDevice>(QString(), [] { return testEpoch; }); },
        [this] { return m_ms; }, false);
    QVERIFY(idle.Connected(true));
    // Gives the connected device its chance to deliver; as Preview was not called, the view must
    // still have no frame.
    idle.tick();

    LiveView view;
    view.resize(160, 120);
    if (source == "no device")
        view.setCapture(&noDevice);
    else if (source == "idle")
        view.setCapture(&idle);
    QVERIFY(view.frame().isNull());
    QCOMPARE(picture(view), filled(view.size(), view.palette().color(QPalette::Window)));
}

void VideoUiTest::liveViewRestsWhileMinimised()
{
    auto capture = connectedCapture();
    QWidget window;
    window.resize(300, 200);
    auto *view = new LiveView(&window);
    view->setGeometry(8, 4, 160, 120);
    view->setCapture(capture.get());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PaintCounter paints;
    // Installed once the window is exposed, so its first paint is not counted as the frame's.
    view->installEventFilter(&paints);

    nextFrame(*capture);
    QCoreApplication::processEvents();
    QVERIFY2(paints.count > 0, "a frame in a normal window is painted");

    window.showMinimized();
    QCoreApplication::processEvents();
    // Cleared after the minimising itself has been processed, so that only paints caused by the
    // five frames count.
    paints.count = 0;
    for (int i = 0; i < 5; ++i) {
        nextFrame(*capture);
        QCoreApplication::processEvents();
    }
    QCOMPARE(paints.count, 0);

    window.showNormal();
    QCoreApplication::processEvents();
    QVERIFY2(paints.count > 0, "restoring the window shows the picture again");
    // The view kept up with the frames while it was not painting, so restoring shows the newest
    // one and not the one from before minimising.
    QCOMPARE(view->frame(), capture->previewFrame());
}

void VideoUiTest::liveViewShowsLossUntilFramesReturn()
{
    auto capture = connectedCapture();
    LiveView view;
    view.resize(160, 120);
    view.setCapture(capture.get());
    nextFrame(*capture);
    QVERIFY(!view.isLost());

    loseSource(*capture);
    QVERIFY(view.isLost());
    const QImage lost = picture(view);
    QVERIFY2(qGray(lost.pixel(2, 2)) < 60, "the lost picture is dark");
    QVERIFY2(lightPixels(lost) > 20, "the lost picture carries its words");

    QSignalSpy back(capture.get(), &VideoCapture::sourceReconnected);
    // Waiting the retry interval lets the component reopen the device. That tick reports the
    // reconnection but brings no frame yet, so the view must keep showing the loss.
    nextFrame(*capture, VideoCapture::retryIntervalMs);
    QCOMPARE(back.count(), 1);
    QVERIFY2(view.isLost(), "still lost until a frame arrives");

    nextFrame(*capture);
    QVERIFY(!view.isLost());
    QCOMPARE(picture(view), capture->previewFrame().convertToFormat(QImage::Format_RGB32));
}

// --- Source dialog -------------------------------------------------------------------------

void VideoUiTest::sourceDialogFollowsTheControlList()
{
    auto capture = connectedCapture(Camera::Strict);
    SourceDialog dialog(*capture);
    QCOMPARE(dialog.windowTitle(), QString("Source"));
    QVERIFY(dialog.isModal());

    // Expected editor counts come from the device's own list, so the test follows a change in the
    // pattern's controls. A missing key starts at zero.
    QHash<Kind, int> kinds;
    for (const VideoControl &c : capture->controls())
        ++kinds[c.kind];
    QCOMPARE(dialog.findChildren<QSlider *>().size(), kinds[Kind::Integer]);
    QCOMPARE(dialog.findChildren<QCheckBox *>().size(), kinds[Kind::Boolean]);
    QCOMPARE(dialog.findChildren<QComboBox *>().size(), kinds[Kind::Menu]);
    QPushButton *close = dialogButton(dialog, QDialogButtonBox::Close);
    QVERIFY(close);
    // One more than the button controls, for the Close button.
    QCOMPARE(dialog.findChildren<QPushButton *>().size(), kinds[Kind::Button] + 1);

    auto *hue = qobject_cast<QSlider *>(dialog.editor(V4L2_CID_HUE));
    QVERIFY(hue);
    QCOMPARE(hue->minimum(), -180);
    QCOMPARE(hue->maximum(), 180);
    QCOMPARE(hue->singleStep(), 1);
    QCOMPARE(hue->value(), 0);
    auto *mains = qobject_cast<QComboBox *>(dialog.editor(V4L2_CID_POWER_LINE_FREQUENCY));
    QVERIFY(mains);
    QCOMPARE(mains->count(), 3);
    QCOMPARE(mains->itemText(2), QString("60 Hz"));
    QCOMPARE(mains->currentText(), QString("50 Hz"));

    // open() shows the dialog as modal but returns at once, unlike exec(), so the test can go on
    // to click.
    dialog.open();
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

void VideoUiTest::sourceDialogEditorFitsItsControl_data()
{
    QTest::addColumn<quint32>("id");
    QTest::addColumn<QString>("editorClass");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("integer") << quint32(V4L2_CID_BRIGHTNESS) << "QSlider" << true;
    QTest::newRow("boolean") << quint32(V4L2_CID_HFLIP) << "QCheckBox" << true;
    QTest::newRow("menu") << quint32(V4L2_CID_TEST_PATTERN) << "QComboBox" << true;
    // The same control is the one that restores the defaults in
    // sourceDialogChangesReachTheDeviceAtOnce.
    QTest::newRow("button") << quint32(V4L2_CID_USER_BASE + 0x1000) << "QPushButton" << true;
    QTest::newRow("inactive integer") << quint32(V4L2_CID_EXPOSURE_ABSOLUTE) << "QSlider" << false;
    QTest::newRow("read-only integer") << quint32(V4L2_CID_ZOOM_ABSOLUTE) << "QSlider" << false;
    QTest::newRow("grabbed boolean") << quint32(V4L2_CID_FOCUS_AUTO) << "QCheckBox" << false;
}

void VideoUiTest::sourceDialogEditorFitsItsControl()
{
    QFETCH(quint32, id);
    QFETCH(QString, editorClass);
    QFETCH(bool, enabled);
    auto capture = connectedCapture(Camera::Strict);
    SourceDialog dialog(*capture);
    QWidget *editor = dialog.editor(id);
    QVERIFY(editor);
    // inherits() also accepts a subclass of the expected editor; on failure the message gives the
    // class actually found.
    QVERIFY2(editor->inherits(qPrintable(editorClass)), editor->metaObject()->className());
    QCOMPARE(editor->isEnabled(), enabled);
    QVERIFY(!editor->accessibleName().isEmpty());
}

void VideoUiTest::sourceDialogSliderShowsTheClampedValue()
{
    auto capture = connectedCapture(Camera::Strict);
    SourceDialog dialog(*capture);
    dialog.open();
    auto *brightness = qobject_cast<QSlider *>(dialog.editor(V4L2_CID_BRIGHTNESS));
    QVERIFY(brightness);
    QCOMPARE(brightness->maximum(), 255);

    QTest::keyClick(brightness, Qt::Key_End); // asks for 255
    QCOMPARE(deviceValue(*capture, V4L2_CID_BRIGHTNESS), StrictCamera::brightnessLimit);
    // The slider jumped to 255, the camera answered 200, and the slider has to move back to that
    // answer. The label beside it follows too.
    QCOMPARE(brightness->value(), StrictCamera::brightnessLimit);
    const QList<QLabel *> labels = brightness->parentWidget()->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->text(), QString("200"));

    QTest::keyClick(brightness, Qt::Key_Home);
    QCOMPARE(deviceValue(*capture, V4L2_CID_BRIGHTNESS), 0);
    QCOMPARE(labels.first()->text(), QString("0"));
}

void VideoUiTest::sourceDialogChangesReachTheDeviceAtOnce()
{
    auto capture = connectedCapture();
    SourceDialog dialog(*capture);
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog)); // laid out, so clicks land on the boxes
    auto *flip = qobject_cast<QCheckBox *>(dialog.editor(V4L2_CID_HFLIP));
    auto *pattern = qobject_cast<QComboBox *>(dialog.editor(V4L2_CID_TEST_PATTERN));
    auto *contrast = qobject_cast<QSlider *>(dialog.editor(V4L2_CID_CONTRAST));
    auto *restore = qobject_cast<QPushButton *>(dialog.editor(V4L2_CID_USER_BASE + 0x1000));
    QVERIFY(flip && pattern && contrast && restore);

    // A check box reacts to its box and text, not to its full width, so a click in the middle of a
    // wide one could miss.
    QTest::mouseClick(flip, Qt::LeftButton, {}, QPoint(6, flip->height() / 2)); // the box
    QCOMPARE(deviceValue(*capture, V4L2_CID_HFLIP), 1);
    pattern->setCurrentIndex(pattern->findText("Grey Bars"));
    QCOMPARE(deviceValue(*capture, V4L2_CID_TEST_PATTERN), 1);
    QTest::keyClick(contrast, Qt::Key_PageUp);
    const qint32 raised = deviceValue(*capture, V4L2_CID_CONTRAST);
    // How far Page Up goes depends on the slider's page step, so the test asks for a rise above
    // the default 128 and for slider and device to agree.
    QVERIFY(raised > 128);
    QCOMPARE(contrast->value(), raised);

    // Restoring the defaults changes the other controls behind the dialog's back.
    QTest::mouseClick(restore, Qt::LeftButton);
    QCOMPARE(deviceValue(*capture, V4L2_CID_CONTRAST), 128);
    // The button changes controls other than its own, so the dialog has to read them all again and
    // not just the one that was used.
    QCOMPARE(contrast->value(), 128);
    QVERIFY(!flip->isChecked());
    QCOMPARE(pattern->currentText(), QString("Colour Bars"));
}

void VideoUiTest::sourceDialogEnablesWhatTheDeviceEnables()
{
    auto capture = connectedCapture(Camera::Strict);
    SourceDialog dialog(*capture);
    auto *mode = qobject_cast<QComboBox *>(dialog.editor(V4L2_CID_EXPOSURE_AUTO));
    QWidget *exposure = dialog.editor(V4L2_CID_EXPOSURE_ABSOLUTE);
    QVERIFY(mode && exposure);
    QVERIFY(!exposure->isEnabled());

    // Setting the index from code sends the change on as a user's choice would. The device then
    // frees the exposure time, and the editor must follow without the dialog being reopened.
    mode->setCurrentIndex(mode->findText("Manual Mode"));
    QVERIFY2(exposure->isEnabled(), "manual exposure is free once automatic exposure is off");
    mode->setCurrentIndex(mode->findText("Aperture Priority Mode"));
    QVERIFY(!exposure->isEnabled());
}

void VideoUiTest::sourceDialogRestoresARefusedChange()
{
    auto capture = connectedCapture(Camera::Strict);
    SourceDialog dialog(*capture);
    auto *mains = qobject_cast<QComboBox *>(dialog.editor(V4L2_CID_POWER_LINE_FREQUENCY));
    QVERIFY(mains);

    mains->setCurrentIndex(mains->findText("60 Hz"));
    // The refusal left the device at 50 Hz, so the box must drop the choice it was just given.
    QCOMPARE(mains->currentText(), QString("50 Hz"));
    QVERIFY2(dialog.message().contains("Power Line Frequency")
            && dialog.message().contains("Device or resource busy"),
        qPrintable(dialog.message()));

    QTest::keyClick(dialog.editor(V4L2_CID_BRIGHTNESS), Qt::Key_Home);
    QVERIFY2(dialog.message().isEmpty(), "a change that works clears the complaint");
}

// --- Format dialog -------------------------------------------------------------------------

void VideoUiTest::formatDialogListsEveryMode()
{
    auto capture = connectedCapture();
    FormatDialog dialog(*capture);
    QCOMPARE(dialog.windowTitle(), QString("Format"));
    QVERIFY(dialog.isModal());

    const QList<VideoMode> modes = capture->modes();
    auto *table = dialog.findChild<QTableWidget *>();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), modes.size());
    for (int row = 0; row < modes.size(); ++row) {
        const VideoMode &mode = modes.at(row);
        // Compares just the beginning, which leaves room for more text after the format's name.
        QVERIFY(table->item(row, 0)->text().startsWith(mode.formatName));
        QCOMPARE(table->item(row, 1)->text(),
            QString("%1 × %2").arg(mode.size.width()).arg(mode.size.height()));
        QCOMPARE(table->item(row, 2)->text(), QString("%1 fps").arg(mode.framesPerSecond()));
    }
    // Checked before it is dereferenced, as the dialog may have no selected mode.
    QVERIFY(dialog.selectedMode());
    QCOMPARE(*dialog.selectedMode(), capture->currentMode());
    QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
}

void VideoUiTest::formatDialogOkAppliesTheChosenMode()
{
    auto capture = connectedCapture();
    VideoMode chosen;
    for (const VideoMode &mode : capture->modes()) {
        if (mode.size == QSize(640, 480) && mode.framesPerSecond() == 15)
            chosen = mode;
    }
    // A default size is empty, so this fails here if the pattern has no 640x480 mode at 15 fps.
    QVERIFY(!chosen.size.isEmpty());

    FormatDialog dialog(*capture);
    bool wasModal = false;
    // exec() blocks until the dialog closes, so the clicks are queued beforehand and run inside
    // its event loop, where modality can also be observed.
    QTimer::singleShot(0, &dialog, [&] {
        wasModal = QApplication::activeModalWidget() == &dialog;
        dialog.selectMode(chosen);
        QTest::mouseClick(dialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(wasModal);

    QCOMPARE(capture->currentMode(), chosen);
    qint32 width = 0, height = 0;
    capture->GetFrameSize(width, height);
    QCOMPARE(QSize(width, height), QSize(640, 480));
    // At 15 fps a frame takes 66.7 ms; 67 is the first whole millisecond at which a new one is
    // due.
    nextFrame(*capture, 67);
    QCOMPARE(capture->previewFrame().size(), QSize(640, 480));
}

void VideoUiTest::formatDialogCancelChangesNothing_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape key") << true;
}

void VideoUiTest::formatDialogCancelChangesNothing()
{
    QFETCH(bool, byKey);
    auto capture = connectedCapture();
    const VideoMode before = capture->currentMode();

    FormatDialog dialog(*capture);
    QTimer::singleShot(0, &dialog, [&] {
        // Selects a mode before cancelling, since applying on selection instead of on OK would
        // otherwise go unnoticed.
        dialog.selectMode(capture->modes().constLast());
        if (byKey)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialogButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(capture->currentMode(), before);
    qint32 width = 0, height = 0;
    capture->GetFrameSize(width, height);
    QCOMPARE(QSize(width, height), QSize(160, 120));
}

void VideoUiTest::formatDialogStaysOpenWhenRefused()
{
    auto capture = connectedCapture();
    FormatDialog dialog(*capture);
    dialog.open();
    // The source goes away while the dialog is open, so OK asks for a mode the component can no
    // longer set.
    loseSource(*capture);

    // value() falls back to the current mode if the list is empty once the source is lost, where
    // at(0) would assert.
    dialog.selectMode(capture->modes().value(0, capture->currentMode()));
    QTest::mouseClick(dialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.message(), QStringLiteral("Video source lost"));
}
