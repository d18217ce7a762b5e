#pragma once

#include "MqttMessage.h"
#include "MqttTarget.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class MqttEventSink;
class MqttSession;
struct MqttEvent;

// Keeps a connection to one broker for as long as it is open: tries at once, and after a
// failure or a loss again after a pause that doubles from 1 s to 60 s, each time with a
// fresh session (MqttSession). A broker that takes the TCP connection and never answers the
// CONNECT counts as failed after the answer timeout. Nothing here waits for the network;
// messages are sent only while connected, and a caller decides what to do with the rest.
class MqttConnection : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds DefaultAnswerTimeout{10000};
    static constexpr std::chrono::milliseconds FirstPause{1000};
    static constexpr std::chrono::milliseconds LongestPause{60000};

    explicit MqttConnection(QObject *parent = nullptr);
    ~MqttConnection() override; // closes without waiting

    void setAnswerTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds answerTimeout() const { return m_answerTimeout; }

    void open(const MqttTarget &target); // (re)starts; returns at once
    // Sends `last` when connected, then a clean DISCONNECT, and waits for the session to end
    // at most `bound` (what it leaves undone ends by itself, bounded by the keep-alive).
    void close(const std::optional<MqttMessage> &last = std::nullopt,
        std::chrono::milliseconds bound = std::chrono::milliseconds(0));

    bool isOpen() const { return m_open; }
    bool isConnected() const { return m_connected; }
    const MqttTarget &target() const { return m_target; }
    uint32_t maximumPacketSize() const { return m_maximumPacketSize; } // 0: none announced

    MqttSendResult publish(const MqttMessage &message);
    qint64 unsentBytes() const;

signals:
    void connected();
    // An attempt failed (refused: the broker answered the CONNECT with a no) or the connection
    // was lost; the next attempt follows after a pause.
    void failed(const QString &reason, bool refused);
    void messageArrived(const QByteArray &topic, const QByteArray &payload, bool truncated);

private:
    void startAttempt();
    void onSessionEvent(quint64 session, const MqttEvent &event);
    void onAnswerTimeout();
    void endAttempt(const QString &reason, bool refused);
    std::shared_ptr<MqttSession> letGoOfSession();

    std::shared_ptr<MqttEventSink> m_sink;
    std::shared_ptr<MqttSession> m_session;
    quint64 m_sessionId = 0;
    MqttTarget m_target;
    bool m_open = false;
    bool m_connected = false;
    uint32_t m_maximumPacketSize = 0;
    std::chrono::milliseconds m_answerTimeout = DefaultAnswerTimeout;
    std::chrono::milliseconds m_pause = FirstPause;
    QTimer m_answerTimer;
    QTimer m_retryTimer;
};
