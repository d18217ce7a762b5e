/*
 * Drives an EventPublisher against a broker process on loopback and reads back, through separate
 * MqttSubscriber clients, what really reached that broker. Most tests build a Setup, act on its
 * publisher and then compare three views: the messages received, the publisher's statusLine
 * signals and the broker's log. A subscriber that joins late shows what the broker retained, one
 * that joins early shows the traffic as it happens. Two tests put a bare QTcpServer in the
 * broker's place, to hold connections without an answer or to prove that none is made. The last
 * two check how the settings and the password are stored.
 */
#include "MqttTest.h"

#include "LoopbackListeners.h"
#include "MqttBrokerProcess.h"
#include "MqttSubscriber.h"
#include "PublishFixtures.h"
#include "StoredSettings.h"

#include "events/EventPublisher.h"
#include "events/MqttSettings.h"
#include "program/Profile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using Message = MqttSubscriber::Message;

namespace {

const QByteArray Prefix = "vd-test/cam";
const QStringList Topics{"vd-test/cam/#", "homeassistant/#"};
// Prefix with its slash turned into an underscore, because the node id takes up a single level of
// a discovery topic. The tests expect the same text as the client's name in the broker's log and
// as the device's identifier.
const QByteArray NodeId = "vd-test_cam";

QByteArray topic(const char *leaf)
{
    return Prefix + '/' + leaf;
}

// configTopic("camera", "snapshot") gives "homeassistant/camera/vd-test_cam/snapshot/config", the
// pattern under which Home Assistant looks for discovery configs.
QByteArray configTopic(const char *component, const char *objectId)
{
    return "homeassistant/" + QByteArray(component) + '/' + NodeId + '/' + objectId + "/config";
}

// "1 online": the retained flag and the payload, for comparing text messages at a glance.
QStringList shown(const QList<Message> &messages)
{
    QStringList lines;
    for (const Message &message : messages)
        lines << QString::number(int(message.retained)) + ' ' + QString::fromUtf8(message.payload);
    return lines;
}

// Selects by topic alone and keeps the order of arrival. Configs with an empty payload stay in,
// which discoveryOffWithdrawsTheEntities needs to count withdrawals.
QList<Message> discoveryOf(const QList<Message> &messages)
{
    QList<Message> configs;
    for (const Message &message : messages) {
        if (message.topic.startsWith("homeassistant/"))
            configs << message;
    }
    return configs;
}

// Takes the first argument of each recorded signal, which for statusLine is the text of the line.
QStringList texts(const QSignalSpy &spy)
{
    QStringList lines;
    for (const QList<QVariant> &signal : spy)
        lines << signal.at(0).toString();
    return lines;
}

// A broker, and a publisher to connect to it.
struct Setup
{
    MqttBrokerProcess::Options options;
    MqttBrokerProcess broker;
    // Held by pointer so that a test can destroy the publisher early and watch how it says goodbye
    // while the broker still runs.
    std::unique_ptr<EventPublisher> publisher = std::make_unique<EventPublisher>();
    // Has to stay below publisher, whose pointer it takes while the members are initialised.
    // Members go in reverse order, so the publisher is also gone before its broker stops.
    QSignalSpy lines{publisher.get(), &EventPublisher::statusLine};

    explicit Setup(const MqttBrokerProcess::Options &brokerOptions = {})
        : options(brokerOptions)
        , broker(brokerOptions)
    { }

    // Settings that fit the broker as it was started: its port, its CA file if it speaks TLS, and
    // the user name if it wants a login. Tests of a refusal start from these and spoil what they
    // are about.
    MqttOptions publisherOptions() const
    {
        MqttOptions o;
        o.enabled = true;
        o.host = "127.0.0.1";
        o.port = broker.port();
        o.tls = options.tls;
        o.caFile = options.tls ? broker.caFile() : QString();
        o.user = options.login ? MqttBrokerProcess::user : "";
        o.topicPrefix = QString::fromUtf8(Prefix);
        return o;
    }

    // No value means that no password is given at all, which is not the same as an empty one.
    std::optional<QString> password() const
    {
        return options.login ? std::optional<QString>(MqttBrokerProcess::password) : std::nullopt;
    }

    // Starts the publisher and waits (bounded) until it is connected.
    bool connect(const MqttOptions &o)
    {
        // start() does not wait for the connection. The event loop keeps running during the wait
        // of up to 15 seconds, and false means that the publisher was still not connected at its
        // end.
        publisher->start(o, password());
        return QTest::qWaitFor([this] { return publisher->isConnected(); }, 15000);
    }
    bool connect() { return connect(publisherOptions()); }

    // Written as the status lines write it, so the expected texts can be put together from it.
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(broker.port()); }
};

} // namespace

// The upload result has three states, and each must come out differently in the JSON: true, false,
// or null where there was no upload to speak of. Each state is paired with another way to connect,
// so three rows cover both lists.
void MqttTest::messagesArriveWithTheirRetainedFlags_data()
{
    QTest::addColumn<bool>("login");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<std::optional<bool>>("uploaded");
    QTest::addColumn<QJsonValue>("uploadedField");
    QTest::newRow("anonymous, uploaded")
        << false << false << std::optional(true) << QJsonValue(true);
    QTest::newRow("login, upload failed")
        << true << false << std::optional(false) << QJsonValue(false);
    QTest::newRow("TLS with its CA file, uploads off")
        << false << true << std::optional<bool>() << QJsonValue(QJsonValue::Null);
}

// Live messages keep the flag they were published with (the subscriber asks for that); a
// subscriber that comes later gets exactly what was retained.
void MqttTest::messagesArriveWithTheirRetainedFlags()
{
    QFETCH(bool, login);
    QFETCH(bool, tls);
    QFETCH(std::optional<bool>, uploaded);
    QFETCH(QJsonValue, uploadedField);
    Setup s({.login = login, .tls = tls});
    QVERIFY2(s.broker.isRunning(), qPrintable(s.broker.failure()));
    const QStringList wide = LoopbackListeners::outside({s.broker.pid()});
    QVERIFY2(wide.isEmpty(), qPrintable(wide.join("; ")));
    // Subscribed before the publisher connects: motion and capture messages are not retained, so a
    // client that came later would miss them for good.
    MqttSubscriber live(s.broker.clientArguments(), Topics);
    QVERIFY(live.waitUntilSubscribed());

    QVERIFY(s.connect());
    s.publisher->motion(true);
    s.publisher->motion(false);
    const QByteArray jpeg = PublishFixtures::pictureBytes(5000);
    // A fixed offset of 3600 seconds instead of local time, so the expected "+01:00" does not
    // depend on the time zone of the computer running the test.
    const QDateTime time(QDate(2026, 12, 16), QTime(10, 15, 30), Qt::OffsetFromUTC, 3600);
    s.publisher->captured({time, "door.jpg", jpeg, uploaded});

    const QList<Message> snapshots = live.waitFor(topic("snapshot"));
    QCOMPARE(snapshots.size(), 1);
    QVERIFY(snapshots.at(0).retained);
    QCOMPARE(snapshots.at(0).payload, jpeg);
    QCOMPARE(shown(live.on(topic("availability"))), QStringList{"1 online"});
    // Motion goes out unretained. A retained "ON" would tell each later subscriber of a movement
    // that may be long over.
    QCOMPARE(shown(live.on(topic("motion"))), QStringList({"0 ON", "0 OFF"}));
    const QList<Message> captures = live.on(topic("capture"));
    QCOMPARE(captures.size(), 1);
    QVERIFY(!captures.at(0).retained);
    // Compared as objects, so the order of the keys is free, but a missing or additional key
    // fails. With uploads off, "uploaded" has to be there as null and may not be left out.
    QCOMPARE(QJsonDocument::fromJson(captures.at(0).payload).object(),
        QJsonObject({{"time", "2026-12-16T10:15:30+01:00"}, {"file", "door.jpg"},
            {"bytes", jpeg.size()}, {"uploaded", uploadedField}}));
    const QList<Message> configs = discoveryOf(live.received());
    QCOMPARE(configs.size(), 3);
    for (const Message &config : configs)
        QVERIFY2(config.retained, config.topic.constData());

    MqttSubscriber late(s.broker.clientArguments(), Topics, false);
    QVERIFY(late.waitUntilSubscribed());
    QMap<QByteArray, QByteArray> retained;
    for (const Message &message : late.received()) {
        QVERIFY2(message.retained, message.topic.constData());
        retained.insert(message.topic, message.payload);
    }
    // QMap hands out its keys sorted, so the expected topics stand in alphabetical order, not in
    // order of arrival. That motion and capture are absent is part of the check.
    QCOMPARE(retained.keys(),
        QList<QByteArray>({configTopic("binary_sensor", "motion"), configTopic("button", "capture"),
            configTopic("camera", "snapshot"), topic("availability"), topic("snapshot")}));
    QCOMPARE(retained.value(topic("availability")), "online");
    QCOMPARE(retained.value(topic("snapshot")), jpeg);

    // The will was set before connecting: retained "offline" on the availability topic.
    QVERIFY2(s.broker.log().contains(
                 QRegularExpression("Will message specified \\(7 bytes\\) \\(r1, q1\\)\\.\\n"
                                    "\\d+: \\tvd-test/cam/availability\\n")),
        "no will in the broker's log");
    // Connecting is the one thing reported; the motion, capture and snapshot messages that went
    // well add no line.
    QCOMPARE(texts(s.lines), QStringList{"Connected to the MQTT broker at " + s.address()});

    // Going away: "offline" first, then a DISCONNECT of its own (the will stays unused).
    s.publisher.reset();
    // The 2 counts from the start of the subscription, so the "online" seen earlier is the first
    // of the two.
    QCOMPARE(shown(live.waitFor(topic("availability"), 2)), QStringList({"1 online", "1 offline"}));
    // To a subscriber, an "offline" sent by the will looks the same as one sent by the publisher.
    // The broker's log tells them apart, since a broker drops the will when it receives a
    // DISCONNECT.
    QTRY_VERIFY_WITH_TIMEOUT(s.broker.log().contains("Received DISCONNECT from " + NodeId), 5000);
}

namespace {

// The configuration variables that Home Assistant's documentation lists for these MQTT
// components (camera.mqtt, binary_sensor.mqtt, button.mqtt, device and availability
// mappings), and those the camera needs present.
const QStringList EntityKeys{"availability", "availability_mode", "availability_template",
    "availability_topic", "device", "enabled_by_default", "entity_category", "icon",
    "json_attributes_template", "json_attributes_topic", "name", "object_id", "unique_id"};
const QStringList DeviceKeys{"configuration_url", "connections", "identifiers", "manufacturer",
    "model", "name", "suggested_area", "sw_version", "via_device"};
const QStringList AvailabilityKeys{
    "payload_available", "payload_not_available", "topic", "value_template"};
// Home Assistant attaches an entity to a device only if it has a unique_id, so "device" is of no
// use without it.
const QStringList NeededByEveryEntity{"unique_id", "name", "availability", "device"};

// What one discovery config may hold and what it must hold. The keys allowed are EntityKeys plus
// ownKeys; those in needed must be present with exactly the given value.
struct Component
{
    QByteArray topic;
    QStringList ownKeys;
    QJsonObject needed; // key: value
};

// The topics and payloads here are the ones other tests use on the wire: "ON" and "OFF" in
// messagesArriveWithTheirRetainedFlags, "capture" on the command topic in commandsFromTheHub. A
// change to one of them has to be made in both places.
QList<Component> documentedComponents()
{
    return {
        {configTopic("camera", "snapshot"), {"topic"},
            {{"topic", QString::fromUtf8(topic("snapshot"))}}},
        {configTopic("binary_sensor", "motion"),
            {"device_class", "encoding", "expire_after", "force_update", "off_delay",
                "payload_available", "payload_not_available", "payload_off", "payload_on", "qos",
                "state_topic", "value_template"},
            {{"device_class", "motion"}, {"state_topic", QString::fromUtf8(topic("motion"))},
                {"payload_on", "ON"}, {"payload_off", "OFF"}}},
        {configTopic("button", "capture"),
            {"command_topic", "device_class", "payload_available", "payload_not_available",
                "payload_press", "qos", "retain"},
            {{"command_topic", QString::fromUtf8(topic("command"))}, {"payload_press", "capture"}}},
    };
}

// Stops at the first key that is not in the list. QVERIFY2 returns from this helper only: the
// failure is recorded for the running test, but the calling loop goes on.
void expectOnly(const QStringList &keys, const QStringList &documented, const QByteArray &where)
{
    for (const QString &key : keys)
        QVERIFY2(documented.contains(key), qPrintable(where + ": undocumented key " + key));
}

// The reverse of expectOnly: looks for missing keys and ignores additional ones. Values are left
// to the caller.
void expectPresent(const QStringList &keys, const QStringList &needed, const QByteArray &where)
{
    for (const QString &key : needed)
        QVERIFY2(keys.contains(key), qPrintable(where + ": missing " + key));
}

} // namespace

// Checks each config in both directions: no key that Home Assistant does not know, and none
// missing that the camera needs. The three configs are then compared with each other, because they
// have to describe one device with three distinct entities.
void MqttTest::discoveryCarriesHomeAssistantsFields()
{
    Setup s;
    QVERIFY2(s.broker.isRunning(), qPrintable(s.broker.failure()));
    QVERIFY(s.connect());
    // Joins after the publisher has connected, as a hub started later would, and so depends on the
    // configs being retained.
    MqttSubscriber hub(s.broker.clientArguments(), {"homeassistant/#"}, false);
    QVERIFY(hub.waitUntilSubscribed());
    QSet<QString> uniqueIds;
    QJsonObject sharedDevice;
    for (const Component &component : documentedComponents()) {
        const QList<Message> configs = hub.on(component.topic);
        QCOMPARE(configs.size(), 1);
        QJsonParseError error;
        const QJsonObject config = QJsonDocument::fromJson(configs.at(0).payload, &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        expectOnly(config.keys(), EntityKeys + component.ownKeys, component.topic);
        expectPresent(
            config.keys(), NeededByEveryEntity + component.needed.keys(), component.topic);
        for (const QString &key : component.needed.keys())
            QCOMPARE(config.value(key), component.needed.value(key));

        const QJsonObject device = config.value("device").toObject();
        expectOnly(device.keys(), DeviceKeys, component.topic + " device");
        expectPresent(device.keys(), {"identifiers", "name", "manufacturer", "model", "sw_version"},
            component.topic + " device");
        // In the first round there is nothing to compare with; each later round compares with the
        // one before. Differing descriptions would make the device's details depend on which
        // config was read last.
        QVERIFY(sharedDevice.isEmpty() || sharedDevice == device);
        sharedDevice = device;

        const QJsonArray availability = config.value("availability").toArray();
        // One entry, which must name the topic and the two payloads that the publisher and its
        // will really use. With any other text Home Assistant would not notice the camera coming
        // or going.
        QCOMPARE(availability.size(), 1);
        const QJsonObject first = availability.at(0).toObject();
        expectOnly(first.keys(), AvailabilityKeys, component.topic + " availability");
        QCOMPARE(first.value("topic").toString(), QString::fromUtf8(topic("availability")));
        QCOMPARE(first.value("payload_available").toString(), "online");
        QCOMPARE(first.value("payload_not_available").toString(), "offline");
        uniqueIds.insert(config.value("unique_id").toString());
    }
    // A set drops duplicates, so two entities sharing an id would give 2 here. Home Assistant
    // takes only one entity for each id.
    QCOMPARE(uniqueIds.size(), 3);
    QCOMPARE(sharedDevice.value("identifiers").toArray(), QJsonArray{QString::fromUtf8(NodeId)});
}

// Turned off, discovery takes back what it announced: empty retained configs, which make
// the broker (and Home Assistant) forget them.
void MqttTest::discoveryOffWithdrawsTheEntities()
{
    Setup s;
    QVERIFY2(s.broker.isRunning(), qPrintable(s.broker.failure()));
    QVERIFY(s.connect());
    MqttSubscriber live(s.broker.clientArguments(), {"homeassistant/#"});
    QVERIFY(live.waitUntilSubscribed());
    // The starting point for the count below: the three configs retained when the publisher first
    // connected.
    QCOMPARE(discoveryOf(live.received()).size(), 3);

    MqttOptions off = s.publisherOptions();
    off.discovery = false;
    // Starts the same publisher again with the changed options, with no stop in between, as when a
    // user changes the setting while the program runs.
    QVERIFY(s.connect(off));
    // Three announcements and three withdrawals make 6. The announcements came first, so mid(3)
    // leaves just the withdrawals.
    QTRY_COMPARE_WITH_TIMEOUT(discoveryOf(live.received()).size(), 6, 10000);
    for (const Message &withdrawal : discoveryOf(live.received()).mid(3)) {
        // The flag matters as much as the empty payload: a broker deletes its stored message only
        // when the empty one is retained. Sent without it, the old config would greet each new
        // subscriber.
        QVERIFY(withdrawal.retained);
        QCOMPARE(withdrawal.payload, QByteArray());
    }
    MqttSubscriber late(s.broker.clientArguments(), {"homeassistant/#"}, false);
    QVERIFY(late.waitUntilSubscribed());
    QCOMPARE(late.received().size(), 0);
}

// The two lines differ on purpose: advice to check the user name and password makes sense only if
// a user name was given.
void MqttTest::refusedLoginGivesOneLine_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("line"); // %1: the broker's address
    QTest::newRow("wrong password")
        << "cam"
        << "The MQTT broker at %1 refused the login as \"cam\": Not authorized; check the user "
           "name and password";
    QTest::newRow("no login") << ""
                              << "The MQTT broker at %1 refused the connection: Not authorized";
}

// Retried quietly at a growing pause, never with a line per attempt, and never a word of
// the password.
void MqttTest::refusedLoginGivesOneLine()
{
    QFETCH(QString, user);
    QFETCH(QString, line);
    Setup s({.login = true});
    QVERIFY2(s.broker.isRunning(), qPrintable(s.broker.failure()));
    MqttOptions o = s.publisherOptions();
    o.user = user;
    s.publisher->start(o, QString("wrong-password-1"));
    QTRY_COMPARE_WITH_TIMEOUT(s.lines.size(), 1, 10000);
    QCOMPARE(texts(s.lines).at(0), line.arg(s.address()));
    // Waiting for further connections in the broker's log gives the next check its meaning: a
    // count of 1 shows something only after there has been time for retries.
    QTRY_VERIFY_WITH_TIMEOUT(s.broker.log().count("New connection from") >= 3, 15000);
    QCOMPARE(s.lines.size(), 1);
    QVERIFY(!s.publisher->isConnected());
}

void MqttTest::tlsRefusesBrokersItCannotCheck_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("caFile"); // "broker": the broker's own certificate
    QTest::addColumn<QString>("reason");
    QTest::newRow("self-signed, system CAs only") << "127.0.0.1"
                                                  << ""
                                                  << "TLS: certificate verify failed";
    // "localhost" leads to the same broker and its certificate is accepted through the CA file, so
    // the name is the only thing left to object to.
    QTest::newRow("name not in the certificate") << "localhost"
                                                 << "broker"
                                                 << "TLS: host name verification failed";
    // A CA file that cannot be read must end in a refusal that names the file, not in a silent
    // return to the system's CAs.
    QTest::newRow("CA file missing") << "127.0.0.1"
                                     << "/nonexistent/ca.pem"
                                     << "the CA file /nonexistent/ca.pem cannot be read";
}

void MqttTest::tlsRefusesBrokersItCannotCheck()
{
    QFETCH(QString, host);
    QFETCH(QString, caFile);
    QFETCH(QString, reason);
    Setup s({.tls = true});
    QVERIFY2(s.broker.isRunning(), qPrintable(s.broker.failure()));
    MqttOptions o = s.publisherOptions();
    o.host = host;
    // The rows are set up before a broker exists, so they can only hold the word "broker"; the
    // real path is put in here.
    o.caFile = caFile == "broker" ? s.broker.caFile() : caFile;
    s.publisher->setAnswerTimeout(3s);
    s.publisher->start(o, std::nullopt);
    QTRY_COMPARE_WITH_TIMEOUT(s.lines.size(), 1, 10000);
    QCOMPARE(texts(s.lines).at(0),
        QStringLiteral("Cannot reach the MQTT broker at %1:%2: %3; trying again in the background")
            .arg(host)
            .arg(s.broker.port())
            .arg(reason));
    QVERIFY(!s.publisher->isConnected());
}

void MqttTest::silentListenerCountsAsLost_data()
{
    QTest::addColumn<bool>("tls");
    QTest::newRow("plain") << false;
    // Here the client waits for the answer to its TLS greeting and never gets as far as sending
    // MQTT, so the answer timeout has to cover the handshake too.
    QTest::newRow("TLS, stuck in the handshake") << true;
}

// A listener that takes the connection and never says a word: given up on after the answer
// timeout, and tried again, with one line for all of it.
void MqttTest::silentListenerCountsAsLost()
{
    QFETCH(bool, tls);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // Keeps the accepted sockets open and counts the attempts. Closing one would show the
    // publisher a lost connection instead of silence. The sockets are children of the server and
    // are deleted with it.
    QList<QTcpSocket *> held;
    connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (server.hasPendingConnections())
            held << server.nextPendingConnection();
    });
    EventPublisher publisher;
    QSignalSpy lines(&publisher, &EventPublisher::statusLine);
    publisher.setAnswerTimeout(1500ms);
    MqttOptions o;
    o.enabled = true;
    o.host = "127.0.0.1";
    o.port = server.serverPort();
    o.tls = tls;
    o.topicPrefix = QString::fromUtf8(Prefix);
    publisher.start(o, std::nullopt);
    QTRY_COMPARE_WITH_TIMEOUT(lines.size(), 1, 10000);
    const QString expected
        = QStringLiteral("Cannot reach the MQTT broker at 127.0.0.1:%1: no answer within 1.5 s")
              .arg(o.port);
    // Compared up to the reason only; how the line goes on is left open here.
    QVERIFY2(texts(lines).at(0).startsWith(expected), qPrintable(texts(lines).at(0)));
    // Three connections held mean at least two attempts after the first, and the line count must
    // still be 1 after them.
    QTRY_VERIFY_WITH_TIMEOUT(held.size() >= 3, 20000);
    QCOMPARE(lines.size(), 1);
    QVERIFY(!publisher.isConnected());
}

// Takes the broker down and up again and expects exactly three lines: connected, lost, back. The
// address in the first and last line is worked out after the restart, so the broker has to return
// on the same port.
void MqttTest::reconnectsAfterTheBrokerRestarts()
{
    Setup s;
    QVERIFY2(s.broker.isRunning(), qPrintable(s.broker.failure()));
    QVERIFY(s.connect());
    s.broker.stop();
    // The loss must have been noticed before the broker starts again. Otherwise the wait for
    // isConnected() could be satisfied by the old connection.
    QTRY_COMPARE_WITH_TIMEOUT(s.lines.size(), 2, 10000);
    QVERIFY(!s.publisher->isConnected());
    QVERIFY(s.broker.start());
    QTRY_VERIFY_WITH_TIMEOUT(s.publisher->isConnected(), 20000);
    const QStringList lines = texts(s.lines);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), "Connected to the MQTT broker at " + s.address());
    // Whichever of reading and writing notices first gives the reason.
    QVERIFY2(
        QRegularExpression("^Lost the MQTT broker at 127\\.0\\.0\\.1:\\d+: (The connection was "
                           "lost|Broken pipe|Connection reset by peer); trying again in the "
                           "background$")
            .match(lines.at(1))
            .hasMatch(),
        qPrintable(lines.at(1)));
    QCOMPARE(lines.at(2), "Back in touch with the MQTT broker at " + s.address());
    // The broker keeps nothing across its restart: what a late subscriber finds was sent again.
    MqttSubscriber late(s.broker.clientArguments(), Topics, false);
    QVERIFY(late.waitUntilSubscribed());
    QCOMPARE(shown(late.on(topic("availability"))), QStringList{"1 online"});
    QCOMPARE(discoveryOf(late.received()).size(), 3);
}

// The broker says in its CONNACK how large a message it takes; a larger snapshot stays
// here, with one line, and the connection stays up for the next one.
void MqttTest::snapshotTooLargeForTheBrokerIsSkipped()
{
    Setup s({.maxPacketSize = 4096});
    QVERIFY2(s.broker.isRunning(), qPrintable(s.broker.failure()));
    MqttSubscriber live(s.broker.clientArguments(), Topics);
    QVERIFY(live.waitUntilSubscribed());
    QVERIFY(s.connect());
    const QDateTime time = QDateTime::currentDateTime();
    // 10000 bytes exceed the limit of 4096 by themselves, while 1000 bytes fit even with the topic
    // and the packet's header added.
    const QByteArray large = PublishFixtures::pictureBytes(10000, 2);
    const QByteArray small = PublishFixtures::pictureBytes(1000, 3);
    s.publisher->captured({time, "large.jpg", large, true});
    // A second picture over the limit, to show that it is skipped without a line of its own: the
    // expected texts name large.jpg only.
    s.publisher->captured({time, "large2.jpg", large, true});
    s.publisher->captured({time, "small.jpg", small, true});
    const QList<Message> snapshots = live.waitFor(topic("snapshot"));
    QCOMPARE(snapshots.size(), 1);
    QCOMPARE(snapshots.at(0).payload, small);
    // All three captures are still announced, since the limit holds back the picture and not the
    // short message about it.
    QCOMPARE(live.waitFor(topic("capture"), 3).size(), 3);
    QVERIFY(s.publisher->isConnected());
    QCOMPARE(texts(s.lines),
        QStringList({"Connected to the MQTT broker at " + s.address(),
            QStringLiteral("The snapshot large.jpg (%1 bytes) was not sent: the MQTT broker at %2 "
                           "takes messages of at most 4096 bytes")
                .arg(large.size())
                .arg(s.address())}));
}

// Four messages, two requests and one line: "capture" counts each time, while the second "junk" is
// dropped silently. The last message is a "capture", so once the second request is in, both "junk"
// messages have been dealt with and the lines can be compared without a wait.
void MqttTest::commandsFromTheHub()
{
    Setup s;
    QVERIFY2(s.broker.isRunning(), qPrintable(s.broker.failure()));
    QVERIFY(s.connect());
    QSignalSpy requests(s.publisher.get(), &EventPublisher::captureRequested);
    for (const char *payload : {"capture", "junk", "junk", "capture"}) {
        // Runs a client of its own for each message and blocks until it has ended, which keeps the
        // four in order. An exit code other than 0 fails the test.
        QCOMPARE(QProcess::execute("mosquitto_pub",
                     s.broker.clientArguments()
                         + QStringList{"-t", QString::fromUtf8(topic("command")), "-m", payload}),
            0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(requests.size(), 2, 10000);
    QCOMPARE(texts(s.lines),
        QStringList({"Connected to the MQTT broker at " + s.address(),
            "Ignored a message on vd-test/cam/command that is not \"capture\" (\"junk\"); "
            "further ones are ignored without a line"}));
}

void MqttTest::refusesTextsThatCannotBeSent_data()
{
    QTest::addColumn<QString>("host"); // "listener": a listener of the test's
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("line");
    // MQTT reserves + and # for subscription filters. The offending prefix is quoted with control
    // characters escaped, a line break as \n and NUL as \x00, so the message stays on one line.
    const QString wildcard = "MQTT not started: the topic prefix \"%1\" holds +, # or a control "
                             "character, which topics may not hold";
    QTest::newRow("+ in the prefix") << "listener"
                                     << ""
                                     << ""
                                     << "cams/+/door" << wildcard.arg("cams/+/door");
    QTest::newRow("# in the prefix") << "listener"
                                     << ""
                                     << ""
                                     << "cams/#" << wildcard.arg("cams/#");
    QTest::newRow("line break in the prefix") << "listener"
                                              << ""
                                              << ""
                                              << "cams\ndoor" << wildcard.arg("cams\\ndoor");
    // The NUL is added as a QChar because a conversion from a C string would end at it and leave
    // just "cams".
    QTest::newRow("NUL in the prefix")
        << "listener"
        << ""
        << "" << QString("cams") + QChar(0) + "x" << wildcard.arg("cams\\x00x");
    QTest::newRow("the broker's own topics")
        << "listener"
        << ""
        << ""
        << "$SYS/cam"
        << "MQTT not started: the topic prefix \"$SYS/cam\" starts with \"$\", which brokers keep "
           "for their own topics";
    QTest::newRow("no broker") << ""
                               << ""
                               << ""
                               << "cams"
                               << "MQTT not started: no broker is set";
    QTest::newRow("CR LF in the host")
        << "127.0.0.1\r\nPUBLISH"
        << ""
        << ""
        << "cams"
        << "MQTT not started: the broker's name holds a line break or NUL character";
    QTest::newRow("LF in the user") << "listener"
                                    << "cam\nroot"
                                    << ""
                                    << "cams"
                                    << "MQTT not started: the user name holds a line break or NUL "
                                       "character";
    // The expected line names the password as the culprit but does not quote it, unlike the lines
    // about the prefix.
    QTest::newRow("NUL in the password")
        << "listener"
        << "cam" << QString("secret") + QChar(0) + "x"
        << "cams"
        << "MQTT not started: the password holds a line break or NUL character";
}

void MqttTest::refusesTextsThatCannotBeSent()
{
    QFETCH(QString, host);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, prefix);
    QFETCH(QString, line);
    // A real listener, so that a connection attempt would succeed and be noticed. Without one, "no
    // connection" would prove nothing.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    EventPublisher publisher;
    QSignalSpy lines(&publisher, &EventPublisher::statusLine);
    MqttOptions o;
    o.enabled = true;
    o.host = host == "listener" ? "127.0.0.1" : host;
    o.port = server.serverPort();
    o.user = user;
    o.topicPrefix = prefix;
    publisher.start(o, password.isEmpty() ? std::nullopt : std::optional(password));
    // Compared right after start(), with no wait: the refusal has to be reported before that call
    // returns.
    QCOMPARE(texts(lines), QStringList{line});
    QVERIFY(!server.waitForNewConnection(300));
}

void MqttTest::settingsKeepTheirGroup()
{
    QFile::remove(StoredSettings::path());
    MqttOptions defaults;
    defaults.topicPrefix = "vuestrel/default";
    QCOMPARE(MqttSettings::read(), defaults);

    // The values go by position, so moving or inserting a member of MqttOptions changes what they
    // mean here.
    const MqttOptions chosen{
        true, "broker.example", 8883, true, "/etc/mqtt/ca.pem", "cam", "home/door", false};
    QVERIFY(MqttSettings::write(chosen));
    QCOMPARE(MqttSettings::read(), chosen);
    {
        // Lives in a block of its own because the destructor of QSettings writes the changes to
        // the file, which has to happen before read() below.
        QSettings file(StoredSettings::path(), QSettings::IniFormat);
        file.beginGroup("Mqtt");
        // The full list of keys, so a password written to this group would fail the test as well.
        QCOMPARE(file.childKeys(),
            QStringList(
                {"CaFile", "Discovery", "Enabled", "Host", "Port", "Tls", "TopicPrefix", "User"}));
        QCOMPARE(file.value("Enabled").toString(), "1");
        QCOMPARE(file.value("Tls").toString(), "1");
        QCOMPARE(file.value("Discovery").toString(), "0");
        // What the file may hold that is no setting: the defaults stand in.
        file.setValue("Port", "99999");
        file.setValue("TopicPrefix", "");
        file.remove("Discovery");
    }
    const MqttOptions repaired = MqttSettings::read();
    // 99999 does not fit into 16 bits and would become 34463 if it were merely cut off; the
    // default port must come back instead.
    QCOMPARE(repaired.port, 1883);
    QCOMPARE(repaired.topicPrefix, "vuestrel/default");
    QVERIFY(repaired.discovery);

    QCOMPARE(Profile::use("garage"), QString());
    QCOMPARE(MqttOptions::defaultTopicPrefix(), "vuestrel/garage");
    // The profile is shared by the whole process, so the test goes back to the default one and
    // leaves later tests their usual paths and prefix.
    QCOMPARE(Profile::use(QString()), QString());
    QCOMPARE(MqttOptions::defaultTopicPrefix(), "vuestrel/default");
}

void MqttTest::passwordStaysInTheKeyring()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("no session bus: run through scripts/test, which starts a keyring");
    // Writes the settings first, so the check for the password below has a file to look into.
    QVERIFY(MqttSettings::write(MqttOptions{}));
    QVERIFY(MqttSettings::setPassword("broker pass é"));
    QCOMPARE(MqttSettings::password(), std::optional<QString>("broker pass é"));
    // Searches for the plain ASCII part only, which would be found however the "é" had been
    // encoded.
    QVERIFY(!PublishFixtures::readFile(StoredSettings::path()).contains("broker pass"));
    // Setting an empty password removes the stored one: reading then gives no value, not an empty
    // text.
    QVERIFY(MqttSettings::setPassword(""));
    QCOMPARE(MqttSettings::password(), std::nullopt);
}
