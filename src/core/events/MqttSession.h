#pragma once

#include "MqttEventSink.h"
#include "MqttMessage.h"
#include "MqttTarget.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>

struct mosquitto;
struct mosquitto_message;
struct mqtt5__property;

// One attempt to reach the broker and, when it succeeds, the connection that follows: a
// libmosquitto client of its own, whose network loop runs on libmosquitto's thread
// (mosquitto_loop_start), and a control thread of its own for the steps that may block:
// looking the host up and opening the socket at the start, joining the loop at the end.
// Nothing the Qt thread calls here waits for the network.
//
// A session never reconnects by itself: when it ends, the connection starts a fresh one
// after a pause, so that every failure takes the same path whatever libmosquitto makes of
// it (some of its errors end its own retrying for good). Its control thread ends once
// finish() was asked for and the loop has stopped: at once when the broker takes the
// DISCONNECT, at the latest when the keep-alive gives up on a broker that takes nothing.
class MqttSession
{
public:
    static constexpr int KeepAliveSeconds = 30;
    // A command is a word; whatever comes beyond this is not kept.
    static constexpr qsizetype LongestIncomingPayload = 256;

    // Starts the attempt on a thread of its own; its events reach `sink` as `id`.
    static std::shared_ptr<MqttSession> start(
        const MqttTarget &target, std::shared_ptr<MqttEventSink> sink, quint64 id);

    // From one thread only, after the Connected event and before finish().
    MqttSendResult publish(const MqttMessage &message);
    // Handed to libmosquitto and not yet written to the socket (or, at QoS 1, acknowledged).
    qint64 unsentBytes() const;
    // libmosquitto's first error line of this session (a TLS check that failed, ...).
    QString firstError() const;

    void finish(); // asks for a clean end and returns at once
    bool waitUntilFinished(std::chrono::milliseconds bound);

private:
    MqttSession(const MqttTarget &target, std::shared_ptr<MqttEventSink> sink, quint64 id);

    void run();
    void begin();
    QString configure();
    QString configureTls();
    void end();
    void post(MqttEvent event);
    QString describe(int code) const;
    QString describeRefusal(int code) const;
    void written(int mid);

    static void onConnect(mosquitto *, void *self, int code, int, const mqtt5__property *props);
    static void onDisconnect(mosquitto *, void *self, int code, const mqtt5__property *);
    static void onPublish(mosquitto *, void *self, int mid, int, const mqtt5__property *);
    static void onMessage(
        mosquitto *, void *self, const mosquitto_message *message, const mqtt5__property *);
    static void onLog(mosquitto *, void *self, int level, const char *text);

    const MqttTarget m_target;
    const std::shared_ptr<MqttEventSink> m_sink;
    const quint64 m_id;
    mosquitto *m_client = nullptr; // the control thread's until finish(); see publish()
    bool m_loopRunning = false;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_finishAsked = false;
    bool m_finished = false;
    QString m_firstError;
    bool m_answered = false; // the CONNACK came
    // Bytes per message id until libmosquitto reports them written; ids it reports before
    // publish() has noted them (its thread can be that quick) wait in m_writtenEarly.
    std::map<int, qint64> m_unsent;
    std::set<int> m_writtenEarly;
    qint64 m_unsentBytes = 0;
};
