#pragma once

#include "CaptureEvent.h"
#include "MqttConnection.h"
#include "MqttOptions.h"

#include <QObject>

#include <chrono>
#include <optional>

// The camera's events on an MQTT broker, for a home hub. Below the topic prefix P:
//   P/availability  "online" / "offline", retained; "offline" is also the last will, so that
//                   a program that dies reads as offline
//   P/motion        "ON" / "OFF" when the motion trigger fires and ends
//   P/capture       after every cycle, a JSON object:
//                     "time"      the moment of the picture, ISO 8601 with its UTC offset
//                     "file"      the JPEG's name, without folder
//                     "bytes"     the JPEG's size in bytes
//                     "uploaded"  true / false, or null when uploads are off
//   P/snapshot      the JPEG's bytes, retained (Home Assistant's MQTT camera shows them)
//   P/command       subscribed: "capture" asks for a capture; anything else is ignored
// and, with discovery on, Home Assistant's configs (HomeAssistantDiscovery).
//
// Nothing here waits for the network: while the broker is away, motion and captures are
// dropped (the broker keeps the last snapshot), and a broker slower than the pictures makes
// snapshots skip. Lost and found brokers, refused logins, pictures too large for the broker
// and stray commands each give one status line, not one per retry or message.
class EventPublisher : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds CloseBound{2000};
    // Snapshots handed to libmosquitto and not yet written, beyond which the next is skipped.
    static constexpr qint64 LongestBacklog = 8 * 1024 * 1024;

    explicit EventPublisher(QObject *parent = nullptr);
    ~EventPublisher() override; // a clean "offline", then disconnect; bounded (CloseBound)

    // (Re)starts with these options (options.enabled false: stops). Never blocks on the network.
    void start(const MqttOptions &options, const std::optional<QString> &password);
    void stop();
    bool isConnected() const;
    void motion(bool on); // P/motion ON / OFF
    void captured(const CaptureEvent &event); // P/capture JSON and P/snapshot JPEG bytes

    // How long a broker may take to answer the CONNECT before it counts as lost
    // (MqttConnection::DefaultAnswerTimeout unless a test wants it shorter).
    void setAnswerTimeout(std::chrono::milliseconds timeout);

signals:
    void captureRequested(); // "capture" arrived on P/command
    void statusLine(const QString &line); // one line for the status log / standard output

private:
    QString whyNotStarted(const MqttOptions &options, const std::optional<QString> &password) const;
    MqttTarget target(const MqttOptions &options, const std::optional<QString> &password) const;
    MqttMessage availability(const char *state) const;
    void onConnected();
    void onFailed(const QString &reason, bool refused);
    void onMessage(const QByteArray &topic, const QByteArray &payload, bool truncated);
    void sendSnapshot(const CaptureEvent &event);
    QString broker() const;

    MqttConnection m_connection;
    MqttOptions m_options;
    QString m_prefix;
    bool m_everConnected = false;
    bool m_downReported = false;
    bool m_strayCommandReported = false;
    bool m_tooLargeReported = false;
    bool m_backlogReported = false;
};
