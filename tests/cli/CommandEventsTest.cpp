/*
 * Runs the capture executable against a broker started by the test and compares what a subscriber
 * hears, and what the hook scripts write, with the files in the run's folder. The broker's address
 * goes into the stored settings, since the executable is a process of its own and reads them from
 * there. The subscriber must be subscribed before the run starts, or it could miss early messages.
 * Settings outlive a test, so they are reset before and after each one.
 */
#include "CommandEventsTest.h"

#include "TestFiles.h"

#include "CaptureCommandRun.h"
#include "MqttBrokerProcess.h"
#include "MqttSubscriber.h"
#include "StoredFixtures.h"

#include "events/HookSettings.h"
#include "events/MqttSettings.h"
#include "motion/MotionSettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <csignal>

using namespace captureCommandRun;

namespace {

// Subscriptions add "#" to this, which in MQTT matches whatever lies below the prefix.
const QByteArray Prefix = "vuestrel/default/";

QByteArray topic(const char *name)
{
    return Prefix + name;
}

// Keeps the order of the messages, so comparing with {"online", "offline"} checks the sequence as
// well as the number.
QList<QByteArray> payloads(const QList<MqttSubscriber::Message> &messages)
{
    QList<QByteArray> all;
    for (const MqttSubscriber::Message &message : messages)
        all << message.payload;
    return all;
}

} // namespace

void CommandEventsTest::init()
{
    // Replacing the pointer deletes the previous test's folder with its files.
    m_dir = std::make_unique<QTemporaryDir>();
    fixture::storeSettings({{"EnableFTP", "0"}});
    QVERIFY(MqttSettings::write({}));
    QVERIFY(HookSettings::write({}));
}

// Qt Test calls this after a failed test too, so no later run finds settings for a broker that has
// stopped.
void CommandEventsTest::cleanup()
{
    QVERIFY(MqttSettings::write({}));
    QVERIFY(HookSettings::write({}));
}

void CommandEventsTest::useBroker(const MqttBrokerProcess &broker)
{
    MqttOptions options;
    options.enabled = true;
    options.host = "127.0.0.1";
    options.port = broker.port();
    options.discovery = false;
    QVERIFY(MqttSettings::write(options));
}

// A run from cron: its one capture reaches the broker although the run is over in a moment,
// the camera reads as offline once it has ended, and the program after the capture is
// waited for.
void CommandEventsTest::singleCaptureReachesBrokerAndProgram()
{
    MqttBrokerProcess broker;
    QVERIFY2(broker.isRunning(), qPrintable(broker.failure()));
    useBroker(broker);
    const QString told = m_dir->filePath("told.txt");
    HookOptions hooks;
    // The script sleeps a second before it writes. Had the command not waited for it, told.txt
    // would be missing when capture() returns. "$1" is the path in the argument list below.
    hooks.afterCapture = {TestFiles::writeScript(m_dir->filePath("slow.sh"),
                              "sleep 1; echo \"$VUESTREL_EVENT $VUESTREL_PICTURE\" >\"$1\""),
        {told}};
    QVERIFY(HookSettings::write(hooks));
    MqttSubscriber hub(broker.clientArguments(), {Prefix + "#"});
    QVERIFY(hub.waitUntilSubscribed());

    const Result r = capture({"--device", "test", "--dir", m_dir->path()});
    QCOMPARE(r.exitCode, 0);
    const QString picture = m_dir->filePath("vuestrellite.jpg");
    QCOMPARE(fixture::readAll(told), "capture " + picture.toUtf8() + "\n");
    const QList<MqttSubscriber::Message> captures = hub.waitFor(topic("capture"));
    QCOMPARE(captures.size(), 1);
    const QJsonObject json = QJsonDocument::fromJson(captures.first().payload).object();
    QCOMPARE(json.value("file").toString(), QString("vuestrellite.jpg"));
    QCOMPARE(json.value("bytes").toInteger(), QFileInfo(picture).size());
    // A missing key would be undefined, not null, so the key has to be there with the value null.
    QVERIFY(json.value("uploaded").isNull()); // uploads are off
    const QList<MqttSubscriber::Message> snapshots = hub.waitFor(topic("snapshot"));
    QCOMPARE(snapshots.size(), 1);
    QVERIFY(snapshots.first().retained);
    QCOMPARE(snapshots.first().payload, fixture::readAll(picture));
    // Asking for two messages makes the wait last until the offline one has come too.
    QCOMPARE(
        payloads(hub.waitFor(topic("availability"), 2)), QList<QByteArray>({"online", "offline"}));
}

// "capture" from the hub takes a picture between the repeating ones; a run that is killed
// leaves the broker's last will: offline, kept for whoever asks later.
void CommandEventsTest::captureOnCommandAndOfflineWhenKilled()
{
    MqttBrokerProcess broker;
    QVERIFY2(broker.isRunning(), qPrintable(broker.failure()));
    useBroker(broker);
    MqttSubscriber hub(broker.clientArguments(), {Prefix + "#"});
    QVERIFY(hub.waitUntilSubscribed());
    // The next repeat is an hour away, so a second picture within this test can come only from the
    // command.
    auto run = start({"--device", "test", "--every", "3600", "--dir", m_dir->path()});
    QCOMPARE(hub.waitFor(topic("capture"), 1, 30000).size(), 1);

    QCOMPARE(QProcess::execute("mosquitto_pub",
                 broker.clientArguments() + QStringList{"-t", topic("command"), "-m", "capture"}),
        0);
    QCOMPARE(hub.waitFor(topic("capture"), 2).size(), 2);
    // waitFor() is satisfied by the second message; this pause gives an unwanted third one time to
    // show up.
    QTest::qWait(500);
    QCOMPARE(hub.on(topic("capture")).size(), 2); // one picture for one command

    ::kill(pid_t(run->processId()), SIGKILL);
    // SIGKILL cannot be caught, so the run has no chance to publish "offline" itself.
    QVERIFY(run->waitForFinished(5000));
    const QList<MqttSubscriber::Message> availability
        = hub.waitFor(topic("availability"), 2, 30000);
    QCOMPARE(payloads(availability), QList<QByteArray>({"online", "offline"}));
    QVERIFY(availability.last().retained);
    // A broker keeps one retained message per topic, so a late subscriber gets "offline" alone and
    // not the "online" before it.
    MqttSubscriber later(broker.clientArguments(), {topic("availability")});
    QCOMPARE(payloads(later.waitFor(topic("availability"))), QList<QByteArray>{"offline"});
}

// An object crossing the picture: motion ON when it enters, OFF once it has gone, and the
// program on motion runs once.
void CommandEventsTest::motionIsTold()
{
    MqttBrokerProcess broker;
    QVERIFY2(broker.isRunning(), qPrintable(broker.failure()));
    useBroker(broker);
    SettingsStore store(SettingsStore::Access::Write);
    // Default motion settings replace what another test may have stored; sync() puts them on disk
    // before the other process reads them.
    MotionSettings().write(store);
    store.sync();
    const QString told = m_dir->filePath("told.txt");
    HookOptions hooks;
    // ">>" appends, so a second run of the script would leave a second line and fail the
    // comparison below.
    hooks.onMotion = {
        TestFiles::writeScript(m_dir->filePath("motion.sh"), "echo \"$VUESTREL_EVENT\" >>\"$1\""),
        {told}};
    QVERIFY(HookSettings::write(hooks));
    MqttSubscriber hub(broker.clientArguments(), {Prefix + "#"});
    QVERIFY(hub.waitUntilSubscribed());

    const Result r = capture({"--device", "test:still,object=2-4", "--on-motion", "--for", "8",
        "--dir", m_dir->path(), "--no-upload"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(payloads(hub.waitFor(topic("motion"), 2)), QList<QByteArray>({"ON", "OFF"}));
    QCOMPARE(fixture::readAll(told), QByteArray("motion\n"));
    QCOMPARE(hub.on(topic("capture")).size(), 1);
}
