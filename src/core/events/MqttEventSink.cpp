#include "MqttEventSink.h"

MqttEventSink::MqttEventSink(QObject *receiver, Handler handler)
    : m_receiver(receiver)
    , m_handler(std::move(handler))
{ }

void MqttEventSink::post(quint64 session, MqttEvent event)
{
    const std::lock_guard lock(m_mutex);
    if (!m_receiver)
        return;
    // Queued: the handler runs on the receiver's thread, and is dropped with the receiver
    // should it go before the event is delivered.
    QMetaObject::invokeMethod(
        m_receiver,
        [handler = m_handler, session, event = std::move(event)] { handler(session, event); },
        Qt::QueuedConnection);
}

void MqttEventSink::detach()
{
    const std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
}
