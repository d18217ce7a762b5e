#pragma once

#include "MqttEvent.h"

#include <QObject>

#include <functional>
#include <mutex>

// Where a session's events go: a handler run on the thread of its receiver, for as long as
// the receiver wants them. libmosquitto calls back on threads of its own, and a session can
// outlive the connection that started it (its last steps run after the window has closed),
// so every event passes here, and nothing passes once the receiver has detached.
class MqttEventSink
{
public:
    using Handler = std::function<void(quint64 session, const MqttEvent &event)>;

    MqttEventSink(QObject *receiver, Handler handler);

    void post(quint64 session, MqttEvent event); // from any thread
    void detach(); // on the receiver's thread, before the receiver goes

private:
    std::mutex m_mutex;
    QObject *m_receiver;
    Handler m_handler;
};
