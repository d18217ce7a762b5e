#pragma once

#include "program/Profile.h"

#include <QString>

// Where the camera's events go: an MQTT broker that a home hub (Home Assistant and the like)
// also talks to. The password lives in the keyring beside the others (MqttSettings).
struct MqttOptions
{
    bool enabled = false;
    QString host;
    int port = 1883;
    bool tls = false; // the broker's certificate is always checked, never waved through
    QString caFile; // empty: the system's CAs
    QString user; // empty: no login
    QString topicPrefix; // empty: defaultTopicPrefix()
    bool discovery = true; // announce the camera to Home Assistant

    bool operator==(const MqttOptions &) const = default;

    // One prefix per profile, so that two cameras on one machine never share a topic.
    static QString defaultTopicPrefix()
    {
        return QStringLiteral("vuestrel/")
            + (Profile::isDefault() ? QStringLiteral("default") : Profile::name());
    }
};
