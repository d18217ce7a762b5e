#pragma once

#include "MqttMessage.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The broker a connection goes to and what it arranges there on every connect.
struct MqttTarget
{
    QString host;
    int port = 1883;
    bool tls = false;
    QString caFile; // empty: the system's CAs (with tls)
    QString user; // empty: no login
    std::optional<QString> password;
    QByteArray clientId;
    MqttMessage will; // set before connecting; empty topic: none
    QByteArray subscription; // subscribed on every connect; empty: none
};
