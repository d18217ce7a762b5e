#pragma once

#include <QByteArray>
#include <QString>

// One message for the broker. Topics are UTF-8 and checked before they get here
// (MqttTopics); the payload is bytes, whatever they are.
struct MqttMessage
{
    QByteArray topic;
    QByteArray payload;
    int qos = 0;
    bool retain = false;
};

// What became of a message handed to the connection. "Queued" is as far as the caller can
// know: the bytes go out on libmosquitto's thread.
struct MqttSendResult
{
    enum class Outcome { Queued, NotConnected, TooLarge, Failed };

    Outcome outcome = Outcome::Queued;
    QString reason; // Failed: why
};
