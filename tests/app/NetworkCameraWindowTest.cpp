/*
 * Tries the network camera dialog against a camera server that each test starts for itself, first
 * alone and then from the window's menu. In the first test a helper presses the dialog's test
 * button and waits for the answer, so one field can be changed and the camera asked again. In the
 * second a timer fills in and accepts the modal dialog, and the effects are then looked for in the
 * log, a captured picture, the keyring and the settings file.
 */
#include "NetworkCameraWindowTest.h"
#include "WindowFixture.h"

#include "CameraServerProcess.h"
#include "NetworkCameraDialog.h"
#include "StoredFixtures.h"
#include "settings/SettingsFile.h"
#include "video/CameraSession.h"
#include "video/NetworkCameraSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

namespace {

QString testResult(NetworkCameraDialog &dialog)
{
    dialog.findChild<QPushButton *>("cmdTestCamera")->click();
    auto *result = dialog.findChild<QLabel *>("lblTestResult");
    // The button being enabled again marks the end of the test, so this relies on click() having
    // disabled it before returning. After 15 seconds without an answer the fallback text makes the
    // caller's check fail.
    const bool ended = QTest::qWaitFor(
        [&] { return dialog.findChild<QPushButton *>("cmdTestCamera")->isEnabled(); }, 15000);
    return ended ? result->text() : QStringLiteral("(still testing)");
}

} // namespace

void NetworkCameraWindowTest::testSaysWhatTheCameraSends()
{
    CameraServerProcess camera("rtsp", {"--user", "cam", "--password", "right-pass"});
    QVERIFY2(camera.isRunning(), qPrintable(camera.failure()));
    NetworkCameraOptions options;
    options.use = true;
    options.address = camera.url();
    options.user = "cam";
    NetworkCameraDialog dialog(options, "right-pass");
    QCOMPARE(testResult(dialog), QString("Works: H264 640x480"));
    dialog.findChild<QLineEdit *>("txtCameraPassword")->setText("wrong-pass");
    const QString refused = testResult(dialog);
    QVERIFY2(refused.endsWith("the camera refused the user name or password")
            && !refused.contains("wrong-pass"),
        qPrintable(refused));
    // With a single slash the address has a path but no host.
    dialog.findChild<QLineEdit *>("txtCameraAddress")->setText("rtsp:/camera");
    QVERIFY(testResult(dialog).startsWith("Not a camera address"));
}

// Chosen in the dialog, the camera takes the place of the one before at once; its password
// goes to the keyring, not the settings file, and V4L2's own dialogs are off for it.
void NetworkCameraWindowTest::chosenCameraIsUsedAtOnce()
{
    qunsetenv("VUESTREL_VIDEO");
    CameraServerProcess camera(
        "http", {"--colour", "3060c0", "--user", "cam", "--password", "right-pass"});
    QVERIFY2(camera.isRunning(), qPrintable(camera.failure()));
    WindowFixture f(false, {{"EnableFTP", "0"}, {"EnableCaption", "0"}});
    f.window->Form_Load();
    QTimer answerer;
    // The menu click further down does not return while the dialog is open, so the answer has to
    // come from a timer running in the dialog's own event loop.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<NetworkCameraDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->findChild<QRadioButton *>("optNetworkCamera")->setChecked(true);
        dialog->findChild<QLineEdit *>("txtCameraAddress")->setText(camera.url("/stream.mjpg"));
        dialog->findChild<QLineEdit *>("txtCameraUser")->setText("cam");
        dialog->findChild<QLineEdit *>("txtCameraPassword")->setText("right-pass");
        dialog->accept();
    });
    answerer.start(20);
    f.window->mnuNetworkCamera_Click();
    answerer.stop();
    QVERIFY2(f.log().contains(CameraSession::connectedLine()), qPrintable(f.log().join('|')));
    QVERIFY(!f.find<QAction>("mnuSource")->isEnabled());
    QVERIFY(!f.find<QAction>("mnuFormat")->isEnabled());
    const QImage picture = f.capture();
    const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    // MJPEG is lossy, so each channel may be off by up to 23: red, sent as 48, passes from 25 to
    // 71.
    QVERIFY2(qAbs(centre.red() - 0x30) < 24 && qAbs(centre.green() - 0x60) < 24
            && qAbs(centre.blue() - 0xc0) < 24,
        qPrintable(centre.name()));
    QCOMPARE(NetworkCameraSettings::password(), std::optional<QString>("right-pass"));
    QVERIFY(!fixture::readAll(SettingsFile::path()).contains("right-pass"));
    QVERIFY(NetworkCameraSettings::read().use);
}
