#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QStringList>

#include <functional>

// The real client mosquitto_sub, subscribed to some topics of a test's broker, with every
// message it receives: topic, payload and the retained flag as the broker delivered it.
// With retainAsPublished (MQTT 5), live messages keep the flag they were published with;
// without it, only what the broker held before the subscription arrives flagged.
class MqttSubscriber
{
public:
    struct Message
    {
        bool retained = false;
        QByteArray topic;
        QByteArray payload;
    };

    // clientArguments: host, port, login and CA file (MqttBrokerProcess::clientArguments).
    MqttSubscriber(const QStringList &clientArguments, const QStringList &topics,
        bool retainAsPublished = true);
    ~MqttSubscriber();

    // True once a probe published to the broker came back, so that nothing published
    // afterwards can pass before the subscription stands.
    bool waitUntilSubscribed(int timeoutMs = 10000);
    // Waits (bounded) until `count` messages on `topic` have arrived; gives those there are.
    QList<Message> waitFor(const QByteArray &topic, int count = 1, int timeoutMs = 10000);
    QList<Message> received(); // everything so far, probes left out
    QList<Message> on(const QByteArray &topic);

private:
    void readLines();

    QStringList m_clientArguments;
    QProcess m_process;
    QList<Message> m_messages;
};
