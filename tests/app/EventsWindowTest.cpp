#include "EventsWindowTest.h"

#include "TestFiles.h"
#include "WindowFixture.h"

#include "EventsDialog.h"
#include "FtpServerProcess.h"
#include "MqttBrokerProcess.h"
#include "MqttSubscriber.h"
#include "ToggleCheckBox.h"
#include "events/HookSettings.h"
#include "events/MqttSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>

#include <functional>

namespace {

// Opens the dialog from the menu, lets `drive` fill it, and presses OK or Cancel. The window
// asks the keyring first, which lets events run before the dialog shows: hence the polling.
void withDialog(WindowFixture &f, bool accept, const std::function<void(EventsDialog &)> &drive)
{
    bool driven = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<EventsDialog *>(QApplication::activeModalWidget());
        if (!dialog || driven)
            return;
        driven = true;
        drive(*dialog);
        accept ? dialog->accept() : dialog->reject();
    });
    poll.start(10);
    f.find<QAction>("mnuEvents")->trigger();
    QVERIFY(driven);
}

template<typename T> T *in(EventsDialog &dialog, const char *name)
{
    T *child = dialog.findChild<T *>(QLatin1String(name));
    Q_ASSERT_X(child, "EventsDialog", name);
    return child;
}

void fill(EventsDialog &d)
{
    in<QCheckBox>(d, "chkMqttEnabled")->setChecked(true);
    in<QLineEdit>(d, "txtMqttHost")->setText(" hub.local ");
    in<QSpinBox>(d, "spnMqttPort")->setValue(8883);
    in<QCheckBox>(d, "chkMqttTls")->setChecked(true);
    in<QLineEdit>(d, "txtMqttUser")->setText("camera");
    in<QLineEdit>(d, "txtMqttPassword")->setText("hub secret");
    in<QLineEdit>(d, "txtMqttTopicPrefix")->setText("home/door");
    in<QCheckBox>(d, "chkMqttDiscovery")->setChecked(false);
    in<QLineEdit>(d, "txtHookAfterUpload")->setText("/usr/local/bin/tell");
    in<QPlainTextEdit>(d, "txtHookAfterUploadArguments")->setPlainText("--to\nthe family\n");
    in<QSpinBox>(d, "spnHookTimeLimit")->setValue(45);
}

} // namespace

void EventsWindowTest::init()
{
    StoredSettings::reset();
    MqttSettings::setPassword({});
}

void EventsWindowTest::cleanup()
{
    MqttSettings::setPassword({});
}

// Cancel keeps what was stored; OK keeps the broker in [Mqtt], its password in the keyring
// (never in the file) and the programs in [Hooks]; the dialog shows them again.
void EventsWindowTest::dialogKeepsBrokerAndPrograms()
{
    WindowFixture f;
    const QList<QAction *> actions = f.find<QMenu>("mnuOptions")->actions();
    QVERIFY(actions.contains(f.find<QAction>("mnuEvents")));
    QCOMPARE(f.find<QAction>("mnuEvents")->text(), QString("Events ..."));
    withDialog(f, false, fill);
    MqttOptions nothing;
    nothing.topicPrefix = MqttOptions::defaultTopicPrefix();
    QCOMPARE(MqttSettings::read(), nothing);
    QCOMPARE(HookSettings::read(), HookOptions());

    withDialog(f, true, fill);
    MqttOptions broker;
    broker.enabled = broker.tls = true;
    broker.host = "hub.local";
    broker.port = 8883;
    broker.user = "camera";
    broker.topicPrefix = "home/door";
    broker.discovery = false;
    QCOMPARE(MqttSettings::read(), broker);
    QCOMPARE(MqttSettings::password(), std::optional<QString>("hub secret"));
    HookOptions hooks;
    hooks.afterUpload = {"/usr/local/bin/tell", {"--to", "the family"}};
    hooks.timeLimitSeconds = 45;
    QCOMPARE(HookSettings::read(), hooks);
    QFile file(StoredSettings::path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("hub secret"));

    withDialog(f, false, [](EventsDialog &d) {
        QCOMPARE(in<QLineEdit>(d, "txtMqttPassword")->text(), QString("hub secret"));
        QCOMPARE(in<QPlainTextEdit>(d, "txtHookAfterUploadArguments")->toPlainText(),
            QString("--to\nthe family"));
        QCOMPARE(
            in<QLineEdit>(d, "txtMqttTopicPrefix")->placeholderText(), QString("vuestrel/default"));
    });
}

// The program after a capture runs for every capture, the one after an upload only for a
// picture that was sent; a failing one leaves its status and first error line in the log.
void EventsWindowTest::programsRunAfterCaptureAndUpload()
{
    FtpServerProcess server;
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    const QString seen = m_dir.filePath("seen.txt");
    HookOptions hooks;
    hooks.afterCapture = {TestFiles::writeScript(m_dir.filePath("capture.sh"),
                              "echo \"$VUESTREL_EVENT $VUESTREL_PICTURE\" >>\"$1\""),
        {seen}};
    hooks.afterUpload = {TestFiles::writeScript(m_dir.filePath("upload.sh"),
                             "echo \"$VUESTREL_EVENT\" >>\"$1\"; echo 'lamp offline' >&2; exit 4"),
        {seen}};
    WindowFixture f(false,
        {{"Server", server.address()}, {"User", FtpServerProcess::user},
            {"Password", FtpServerProcess::password}, {"Folder", "/login/"}, {"EnableFTP", "1"}});
    QVERIFY(HookSettings::write(hooks));
    f.window->Form_Load();
    const QString picture = QDir::current().absoluteFilePath("vuestrellite.jpg");

    f.find<QPushButton>("cmdSend")->click();
    QVERIFY(f.waitForCycleEnd());
    const QString failed
        = QString("The program after upload (%1) ended with status 4: lamp offline")
              .arg(hooks.afterUpload.program);
    QTRY_VERIFY_WITH_TIMEOUT(f.log().contains(failed), 10000);

    f.find<ToggleCheckBox>("chkEnableFTP")->setValue(0);
    f.find<QPushButton>("cmdSend")->click();
    QVERIFY(f.waitForCycleEnd());
    QTRY_COMPARE(TestFiles::readAll(seen),
        "capture " + picture.toUtf8() + "\nupload\ncapture " + picture.toUtf8() + "\n");
    QTest::qWait(300); // no upload program comes late
    QCOMPARE(f.log().count(failed), 1);
}

// "capture" from the hub is a Capture click: one cycle, told to the hub like any other, with
// the upload's outcome; the hub's button and camera are announced for Home Assistant.
void EventsWindowTest::hubAsksForACapture()
{
    MqttBrokerProcess broker;
    QVERIFY2(broker.isRunning(), qPrintable(broker.failure()));
    MqttOptions options;
    options.enabled = true;
    options.host = "127.0.0.1";
    options.port = broker.port();
    options.topicPrefix = "home/door";
    MqttSubscriber hub(broker.clientArguments(), {"home/door/#", "homeassistant/#"});
    QVERIFY(hub.waitUntilSubscribed());
    WindowFixture f(false);
    QVERIFY(MqttSettings::write(options));
    f.window->Form_Load();
    QCOMPARE(hub.waitFor("home/door/availability").value(0).payload, QByteArray("online"));
    QCOMPARE(hub.waitFor("homeassistant/button/home_door/capture/config").size(), 1);
    QCOMPARE(f.log().count("Image saved to file."), 0);

    QCOMPARE(
        QProcess::execute("mosquitto_pub",
            broker.clientArguments() + QStringList{"-t", "home/door/command", "-m", "capture"}),
        0);
    QTRY_COMPARE_WITH_TIMEOUT(f.log().count("Image saved to file."), 1, 10000);
    QVERIFY(f.waitForCycleEnd());
    const QList<MqttSubscriber::Message> captures = hub.waitFor("home/door/capture");
    QCOMPARE(captures.size(), 1);
    const QJsonObject json = QJsonDocument::fromJson(captures.first().payload).object();
    QCOMPARE(json.value("file").toString(), QString("vuestrellite.jpg"));
    QVERIFY(json.value("uploaded").isNull()); // the fixture's uploads are off
    f.window->close();
    QCOMPARE(hub.waitFor("home/door/availability", 2).value(1).payload, QByteArray("offline"));
    QVERIFY(MqttSettings::write({}));
}
