/*
 * Keeps a mosquitto_sub child running and turns its output into messages. readLines() parses
 * whatever has arrived into m_messages, which only grows, and the queries filter that list. A
 * private probe topic is subscribed along with the caller's topics, so waitUntilSubscribed() can
 * tell when the subscription works; received() hides the probes again. Call it before publishing
 * anything that must not be missed.
 */
#include "MqttSubscriber.h"

#include <QDeadlineTimer>
#include <QTest>

namespace {

const QByteArray ProbeTopic = "vd-test/probe";

} // namespace

MqttSubscriber::MqttSubscriber(
    const QStringList &clientArguments, const QStringList &topics, bool retainAsPublished)
    : m_clientArguments(clientArguments)
{
    QStringList arguments = clientArguments;
    // Retain-as-published exists only in MQTT 5.
    arguments << QStringLiteral("-V") << QStringLiteral("5");
    if (retainAsPublished)
        arguments << QStringLiteral("--retain-as-published");
    for (const QString &topic : topics + QStringList{QString::fromUtf8(ProbeTopic)})
        arguments << QStringLiteral("-t") << topic;
    // Retained flag, topic and the payload in hex: one line per message whatever its bytes.
    arguments << QStringLiteral("-F") << QStringLiteral("%r %t %x");
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("mosquitto_sub"), arguments);
}

MqttSubscriber::~MqttSubscriber()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

bool MqttSubscriber::waitUntilSubscribed(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        // Sent anew each round, because a probe published before the subscription stands is not
        // retained and would be lost.
        QProcess::execute(QStringLiteral("mosquitto_pub"),
            m_clientArguments
                + QStringList{QStringLiteral("-t"), QString::fromUtf8(ProbeTopic),
                    QStringLiteral("-m"), QStringLiteral("probe")});
        QTest::qWait(300); // the event loop goes on: the program under test may have work
        readLines();
        for (const Message &message : std::as_const(m_messages)) {
            if (message.topic == ProbeTopic)
                return true;
        }
    }
    return false;
}

QList<MqttSubscriber::Message> MqttSubscriber::waitFor(
    const QByteArray &topic, int count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Counts from the subscriber's start, so messages that came before this call satisfy it too,
    // and more than count may be returned.
    while (on(topic).size() < count && !deadline.hasExpired()
        && m_process.state() != QProcess::NotRunning)
        QTest::qWait(50);
    return on(topic);
}

QList<MqttSubscriber::Message> MqttSubscriber::received()
{
    readLines();
    QList<Message> messages;
    for (const Message &message : std::as_const(m_messages)) {
        if (message.topic != ProbeTopic)
            messages << message;
    }
    return messages;
}

QList<MqttSubscriber::Message> MqttSubscriber::on(const QByteArray &topic)
{
    QList<Message> messages;
    for (const Message &message : received()) {
        if (message.topic == topic)
            messages << message;
    }
    return messages;
}

void MqttSubscriber::readLines()
{
    while (m_process.canReadLine()) {
        const QByteArray line = m_process.readLine().trimmed();
        const QList<QByteArray> parts = line.split(' ');
        // "0 cam/state 6f6e" is an unflagged message "on". With an empty payload trimming leaves
        // two parts, which is still valid, so the third is read with a default. Topics must hold
        // no blanks, since the line is split at them.
        if (parts.size() < 2)
            continue;
        m_messages.append(
            {parts.at(0) == "1", parts.at(1), QByteArray::fromHex(parts.value(2, QByteArray()))});
    }
}
