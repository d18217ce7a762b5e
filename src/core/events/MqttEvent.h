#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// What a session tells the connection, from libmosquitto's threads to the Qt thread.
struct MqttEvent
{
    enum class Kind {
        Connected, // the broker accepted the CONNECT
        Refused, // the broker answered the CONNECT with a refusal (login, ...)
        Ended, // the attempt failed or the connection went; `reason` says why
        Message, // a message arrived on the subscription
    };

    Kind kind = Kind::Ended;
    QString reason;
    uint32_t maximumPacketSize = 0; // Connected: the broker's limit; 0: none announced
    QByteArray topic;
    QByteArray payload; // Message: at most MqttSession::LongestIncomingPayload bytes
    bool truncated = false; // Message: the payload was longer than that

    static MqttEvent connected(uint32_t maximumPacketSize)
    {
        MqttEvent e;
        e.kind = Kind::Connected;
        e.maximumPacketSize = maximumPacketSize;
        return e;
    }
    static MqttEvent refused(const QString &reason) { return withReason(Kind::Refused, reason); }
    static MqttEvent ended(const QString &reason) { return withReason(Kind::Ended, reason); }
    static MqttEvent message(const QByteArray &topic, const QByteArray &payload, bool truncated)
    {
        MqttEvent e;
        e.kind = Kind::Message;
        e.topic = topic;
        e.payload = payload;
        e.truncated = truncated;
        return e;
    }

private:
    static MqttEvent withReason(Kind kind, const QString &reason)
    {
        MqttEvent e;
        e.kind = kind;
        e.reason = reason;
        return e;
    }
};
