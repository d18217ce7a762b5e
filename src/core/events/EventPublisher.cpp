/*
 * Turns captures, motion and the connection's signals into MQTT messages and status lines. start
 * checks the options and opens the connection; from then on the connection drives the rest:
 * onConnected announces the camera, onFailed reports trouble and onMessage turns a command into
 * captureRequested. Topics are built from m_prefix, so it has to be set before the options are
 * checked or the connection is opened. The m_...Reported flags remember which complaints were
 * already made, and start clears them.
 */
#include "EventPublisher.h"

#include "HomeAssistantDiscovery.h"
#include "MqttTopics.h"
#include "program/DisplayText.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Counted in UTF-16 units of the decoded text, not in bytes of the payload.
constexpr qsizetype LongestShownCommand = 40;

QByteArray captureJson(const CaptureEvent &event)
{
    const QDateTime &time = event.time;
    // Qt writes a local time in ISO format without its offset. Converting to a fixed offset first
    // keeps the clock reading and adds it: 14:30 in a zone two hours ahead of UTC becomes
    // 14:30:00+02:00. An invalid time becomes null.
    const QJsonValue when = time.isValid()
        ? QJsonValue(time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate))
        : QJsonValue(QJsonValue::Null);
    const QJsonObject object{
        {QStringLiteral("time"), when},
        {QStringLiteral("file"), event.fileName},
        {QStringLiteral("bytes"), double(event.jpeg.size())},
        {QStringLiteral("uploaded"),
            event.uploaded ? QJsonValue(*event.uploaded) : QJsonValue(QJsonValue::Null)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

EventPublisher::EventPublisher(QObject *parent)
    : QObject(parent)
{
    connect(&m_connection, &MqttConnection::connected, this, &EventPublisher::onConnected);
    connect(&m_connection, &MqttConnection::failed, this, &EventPublisher::onFailed);
    connect(&m_connection, &MqttConnection::messageArrived, this, &EventPublisher::onMessage);
}

EventPublisher::~EventPublisher()
{
    // Unlike stop(), this passes a bound, so that a slow broker cannot hold up the program's end
    // for longer than CloseBound.
    m_connection.close(availability("offline"), CloseBound);
}

void EventPublisher::setAnswerTimeout(std::chrono::milliseconds timeout)
{
    m_connection.setAnswerTimeout(timeout);
}

void EventPublisher::start(const MqttOptions &options, const std::optional<QString> &password)
{
    // Must come before m_prefix changes: the farewell "offline" has to go to the old prefix's
    // topic, or subscribers there would go on seeing "online".
    stop();
    m_options = options;
    m_prefix = MqttTopics::cleanPrefix(options.topicPrefix);
    if (m_prefix.isEmpty())
        m_prefix = MqttOptions::defaultTopicPrefix();
    // New options start with a clean slate, so each kind of trouble may be reported once more.
    m_everConnected = m_downReported = false;
    m_strayCommandReported = m_tooLargeReported = m_backlogReported = false;
    if (!options.enabled)
        return;
    if (const QString why = whyNotStarted(options, password); !why.isEmpty()) {
        emit statusLine(QStringLiteral("MQTT not started: ") + why);
        return;
    }
    m_connection.open(target(options, password));
}

void EventPublisher::stop()
{
    if (m_connection.isOpen())
        m_connection.close(availability("offline"));
}

bool EventPublisher::isConnected() const
{
    return m_connection.isConnected();
}

// Returns the first problem found, or an empty string when the connection may be opened. It checks
// m_prefix rather than options.topicPrefix, so start must have cleaned the prefix and filled in
// the default by then.
QString EventPublisher::whyNotStarted(
    const MqttOptions &options, const std::optional<QString> &password) const
{
    const QString lineBreak = QStringLiteral("holds a line break or NUL character");
    if (options.host.trimmed().isEmpty())
        return QStringLiteral("no broker is set");
    if (MqttTopics::breaksLines(options.host))
        return QStringLiteral("the broker's name ") + lineBreak;
    if (options.port < 1 || options.port > 65535)
        return QStringLiteral("the port %1 is not one from 1 to 65535").arg(options.port);
    if (MqttTopics::breaksLines(options.user))
        return QStringLiteral("the user name ") + lineBreak;
    if (password && MqttTopics::breaksLines(*password))
        return QStringLiteral("the password ") + lineBreak; // never the password itself
    return MqttTopics::prefixProblem(m_prefix);
}

MqttTarget EventPublisher::target(
    const MqttOptions &options, const std::optional<QString> &password) const
{
    MqttTarget t;
    t.host = options.host.trimmed();
    t.port = options.port;
    t.tls = options.tls;
    t.caFile = options.caFile.trimmed();
    t.user = options.user;
    t.password = password;
    // One client id per running program: a second one with the same id would push the
    // first off the broker.
    t.clientId = (MqttTopics::nodeId(m_prefix) + QLatin1Char('-')
        + QString::number(QCoreApplication::applicationPid()))
                     .toUtf8();
    // The broker publishes this itself when the connection ends without a DISCONNECT. It uses the
    // same topic and payload as a normal farewell, so subscribers need not tell the two apart.
    t.will = availability("offline");
    t.will.qos = 1; // kept by the broker, for subscribers that ask for QoS 1
    t.subscription = MqttTopics::topic(m_prefix, MqttTopics::Command);
    return t;
}

// QoS 0 like everything sent here: a message that waits for its PUBACK could find the
// socket closed after the DISCONNECT, and a socket closed with unread bytes ends in a reset
// that can take the DISCONNECT with it (the broker would then publish the will). What a
// broken connection loses is sent again on the next connect.
MqttMessage EventPublisher::availability(const char *state) const
{
    return {MqttTopics::topic(m_prefix, MqttTopics::Availability), state, 0, true};
}

QString EventPublisher::broker() const
{
    const QString host = m_options.host.trimmed();
    // Brackets keep the colons of an IPv6 address apart from the port: "::1" with port 1883 is
    // shown as "[::1]:1883".
    const QString shown = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    return DisplayText::escaped(shown) + QLatin1Char(':') + QString::number(m_options.port);
}

void EventPublisher::onConnected()
{
    // Sent on every connect, not just the first, because the retained state may be the "offline"
    // that the will left behind.
    m_connection.publish(availability("online"));
    // With discovery off, the withdrawals clear configs that an earlier run with discovery on left
    // retained at the broker.
    const QList<MqttMessage> discovery = m_options.discovery
        ? HomeAssistantDiscovery::announcements(m_prefix)
        : HomeAssistantDiscovery::withdrawals(m_prefix);
    for (const MqttMessage &message : discovery)
        m_connection.publish(message);
    // A reconnect is mentioned only if the loss was, so the status lines come in pairs.
    if (!m_everConnected)
        emit statusLine(QStringLiteral("Connected to the MQTT broker at %1").arg(broker()));
    else if (m_downReported)
        emit statusLine(QStringLiteral("Back in touch with the MQTT broker at %1").arg(broker()));
    m_everConnected = true;
    m_downReported = false;
}

// One line until the broker is back, however many attempts fail meanwhile.
void EventPublisher::onFailed(const QString &reason, bool refused)
{
    if (m_downReported)
        return;
    // Set before the reason is sorted out, so refusals and lost connections share one line per
    // outage; onConnected clears it.
    m_downReported = true;
    const QString user = DisplayText::escaped(m_options.user);
    if (refused && !user.isEmpty())
        emit statusLine(QStringLiteral("The MQTT broker at %1 refused the login as \"%2\": %3; "
                                       "check the user name and password")
                            .arg(broker(), user, reason));
    else if (refused)
        emit statusLine(QStringLiteral("The MQTT broker at %1 refused the connection: %2")
                            .arg(broker(), reason));
    else if (m_everConnected)
        emit statusLine(
            QStringLiteral("Lost the MQTT broker at %1: %2; trying again in the background")
                .arg(broker(), reason));
    else
        emit statusLine(
            QStringLiteral("Cannot reach the MQTT broker at %1: %2; trying again in the background")
                .arg(broker(), reason));
}

void EventPublisher::onMessage(const QByteArray &topic, const QByteArray &payload, bool truncated)
{
    if (topic != MqttTopics::topic(m_prefix, MqttTopics::Command))
        return;
    // A truncated payload is not accepted even if what is left reads "capture", since the whole
    // message was longer.
    if (payload == "capture" && !truncated) {
        emit captureRequested();
        return;
    }
    if (m_strayCommandReported)
        return;
    m_strayCommandReported = true;
    // Decoded before it is cut, so the cut cannot split a UTF-8 sequence, and escaped after it, so
    // no escape is cut in half.
    QString shown = QString::fromUtf8(payload);
    if (shown.size() > LongestShownCommand || truncated)
        shown = shown.left(LongestShownCommand) + QStringLiteral("...");
    emit statusLine(QStringLiteral("Ignored a message on %1 that is not \"capture\" (\"%2\"); "
                                   "further ones are ignored without a line")
                        .arg(QString::fromUtf8(topic), DisplayText::escaped(shown)));
}

void EventPublisher::motion(bool on)
{
    // Not retained: a subscriber that joins later must not take an old "ON" for a movement
    // happening now.
    m_connection.publish(
        {MqttTopics::topic(m_prefix, MqttTopics::Motion), on ? "ON" : "OFF", 0, false});
}

void EventPublisher::captured(const CaptureEvent &event)
{
    // While the broker is away, neither the JSON nor the snapshot is prepared, and no complaint
    // about a backlog can arise.
    if (!m_connection.isConnected())
        return;
    m_connection.publish(
        {MqttTopics::topic(m_prefix, MqttTopics::Capture), captureJson(event), 0, false});
    if (!event.jpeg.isEmpty())
        sendSnapshot(event);
}

// Sends the picture unless too much is still waiting, and reports each kind of obstacle once until
// a snapshot gets through.
void EventPublisher::sendSnapshot(const CaptureEvent &event)
{
    // The new picture counts towards the limit of 8,388,608 bytes: with 8,000,000 unsent, one of
    // 500,000 is skipped and one of 300,000 is handed over.
    if (m_connection.unsentBytes() + event.jpeg.size() > LongestBacklog) {
        if (!m_backlogReported)
            emit statusLine(QStringLiteral("The MQTT broker at %1 takes messages more slowly than "
                                           "pictures come: snapshots are skipped until it "
                                           "catches up")
                                .arg(broker()));
        m_backlogReported = true;
        return;
    }
    // Retained, so that a hub which connects between two captures has a picture to show at once.
    const MqttSendResult sent = m_connection.publish(
        {MqttTopics::topic(m_prefix, MqttTopics::Snapshot), event.jpeg, 0, true});
    if (sent.outcome == MqttSendResult::Outcome::TooLarge) {
        if (!m_tooLargeReported)
            emit statusLine(QStringLiteral("The snapshot %1 (%2 bytes) was not sent: the MQTT "
                                           "broker at %3 takes messages of at most %4 bytes")
                                .arg(DisplayText::escaped(event.fileName))
                                .arg(event.jpeg.size())
                                .arg(broker())
                                .arg(m_connection.maximumPacketSize()));
        m_tooLargeReported = true;
        return;
    }
    // A snapshot was accepted, so the next obstacle is news again. Other outcomes leave the flags
    // as they are.
    if (sent.outcome == MqttSendResult::Outcome::Queued)
        m_tooLargeReported = m_backlogReported = false;
}
