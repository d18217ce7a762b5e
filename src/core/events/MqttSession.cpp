#include "MqttSession.h"

#include "program/DisplayText.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <thread>

namespace {

// Long enough never to come: libmosquitto's own retrying waits this long after a loss,
// and finish() wakes it before.
constexpr unsigned int NeverSeconds = 24 * 3600;

void initialiseLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

QString withoutFinalStop(QString text)
{
    text = text.trimmed();
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// libmosquitto's error lines before the CONNACK come from the TLS check:
// "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed" and
// "Error: host name verification failed." say what failed in their last part.
QString tidiedLogLine(const QString &line)
{
    QString text = line;
    if (text.startsWith(QLatin1String("OpenSSL Error")))
        text = QStringLiteral("TLS: ") + text.mid(text.lastIndexOf(QLatin1Char(':')) + 1).trimmed();
    else if (text.startsWith(QLatin1String("Error: host name verification")))
        text = QStringLiteral("TLS: ") + text.mid(7);
    else if (text.startsWith(QLatin1String("Error: ")))
        text = text.mid(7);
    return DisplayText::escaped(withoutFinalStop(text));
}

} // namespace

std::shared_ptr<MqttSession> MqttSession::start(
    const MqttTarget &target, std::shared_ptr<MqttEventSink> sink, quint64 id)
{
    std::shared_ptr<MqttSession> session(new MqttSession(target, std::move(sink), id));
    // The thread holds the session until its end, which may come after everyone else has
    // let go of it.
    std::thread([session] { session->run(); }).detach();
    return session;
}

MqttSession::MqttSession(const MqttTarget &target, std::shared_ptr<MqttEventSink> sink, quint64 id)
    : m_target(target)
    , m_sink(std::move(sink))
    , m_id(id)
{ }

void MqttSession::run()
{
    begin();
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_finishAsked; });
    }
    end();
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_changed.notify_all();
}

void MqttSession::begin()
{
    initialiseLibraryOnce();
    const QByteArray &id = m_target.clientId;
    m_client = mosquitto_new(id.isEmpty() ? nullptr : id.constData(), true, this);
    if (!m_client) {
        post(MqttEvent::ended(QStringLiteral("the MQTT client could not be set up")));
        return;
    }
    if (const QString problem = configure(); !problem.isEmpty()) {
        post(MqttEvent::ended(problem));
        return;
    }
    // Looks the host up and opens the socket: this is why the session has a thread.
    int code = mosquitto_connect_async(
        m_client, m_target.host.toUtf8().constData(), m_target.port, KeepAliveSeconds);
    if (code == MOSQ_ERR_SUCCESS)
        code = mosquitto_loop_start(m_client);
    if (code != MOSQ_ERR_SUCCESS) {
        post(MqttEvent::ended(describe(code)));
        return;
    }
    m_loopRunning = true;
}

QString MqttSession::configure()
{
    // MQTT 5, so that the broker says how large a message it takes.
    mosquitto_int_option(m_client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_reconnect_delay_set(m_client, NeverSeconds, NeverSeconds, false);
    mosquitto_connect_v5_callback_set(m_client, &MqttSession::onConnect);
    mosquitto_disconnect_v5_callback_set(m_client, &MqttSession::onDisconnect);
    mosquitto_publish_v5_callback_set(m_client, &MqttSession::onPublish);
    mosquitto_message_v5_callback_set(m_client, &MqttSession::onMessage);
    mosquitto_log_callback_set(m_client, &MqttSession::onLog);
    const MqttMessage &will = m_target.will;
    if (!will.topic.isEmpty()
        && mosquitto_will_set(m_client, will.topic.constData(), int(will.payload.size()),
               will.payload.constData(), will.qos, will.retain)
            != MOSQ_ERR_SUCCESS)
        return QStringLiteral("the last will could not be set");
    if (!m_target.user.isEmpty()) {
        const QByteArray password = m_target.password.value_or(QString()).toUtf8();
        if (mosquitto_username_pw_set(m_client, m_target.user.toUtf8().constData(),
                m_target.password ? password.constData() : nullptr)
            != MOSQ_ERR_SUCCESS)
            return QStringLiteral("the user name could not be set");
    }
    return m_target.tls ? configureTls() : QString();
}

QString MqttSession::configureTls()
{
    const QByteArray caFile = m_target.caFile.toLocal8Bit();
    // Without a CA file of its own, the broker's certificate is checked against the
    // system's CAs; either way libmosquitto checks the host name too.
    const int code = caFile.isEmpty()
        ? mosquitto_tls_set(m_client, nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr)
        : mosquitto_tls_set(m_client, caFile.constData(), nullptr, nullptr, nullptr, nullptr);
    if (code != MOSQ_ERR_SUCCESS)
        return caFile.isEmpty()
            ? QStringLiteral("the system's CAs in /etc/ssl/certs cannot be read")
            : QStringLiteral("the CA file %1 cannot be read")
                  .arg(DisplayText::escaped(m_target.caFile));
    mosquitto_tls_insecure_set(m_client, false);
    return {};
}

void MqttSession::end()
{
    if (!m_client)
        return;
    if (m_loopRunning) {
        // The DISCONNECT goes out after whatever was queued before it, the last "offline"
        // included; it wakes the loop, which then ends.
        mosquitto_disconnect(m_client);
        mosquitto_loop_stop(m_client, false);
    }
    mosquitto_destroy(m_client);
    m_client = nullptr;
}

void MqttSession::finish()
{
    {
        const std::lock_guard lock(m_mutex);
        m_finishAsked = true;
    }
    m_changed.notify_all();
}

bool MqttSession::waitUntilFinished(std::chrono::milliseconds bound)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, bound, [this] { return m_finished; });
}

MqttSendResult MqttSession::publish(const MqttMessage &message)
{
    int mid = 0;
    const int code = mosquitto_publish_v5(m_client, &mid, message.topic.constData(),
        int(message.payload.size()), message.payload.constData(), message.qos, message.retain,
        nullptr);
    if (code == MOSQ_ERR_OVERSIZE_PACKET || code == MOSQ_ERR_PAYLOAD_SIZE)
        return {MqttSendResult::Outcome::TooLarge, {}};
    if (code != MOSQ_ERR_SUCCESS)
        return {MqttSendResult::Outcome::Failed, describe(code)};
    const std::lock_guard lock(m_mutex);
    if (m_writtenEarly.erase(mid) == 0) {
        m_unsent[mid] += message.payload.size();
        m_unsentBytes += message.payload.size();
    }
    return {};
}

qint64 MqttSession::unsentBytes() const
{
    const std::lock_guard lock(m_mutex);
    return m_unsentBytes;
}

QString MqttSession::firstError() const
{
    const std::lock_guard lock(m_mutex);
    return m_firstError;
}

void MqttSession::written(int mid)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_unsent.find(mid);
    if (it == m_unsent.end()) {
        m_writtenEarly.insert(mid);
        return;
    }
    m_unsentBytes -= it->second;
    m_unsent.erase(it);
}

void MqttSession::post(MqttEvent event)
{
    m_sink->post(m_id, std::move(event));
}

// libmosquitto's codes are small numbers, MQTT 5's reason codes from 128 up; for
// MOSQ_ERR_ERRNO its text is the system's, read before anything else can change errno.
QString MqttSession::describe(int code) const
{
    if (code == MOSQ_ERR_TLS || code == MOSQ_ERR_TLS_HANDSHAKE) {
        const QString error = firstError();
        return error.isEmpty() ? QStringLiteral("TLS: the handshake failed") : error;
    }
    const char *text = code >= 128 ? mosquitto_reason_string(code) : mosquitto_strerror(code);
    return DisplayText::escaped(withoutFinalStop(QString::fromLocal8Bit(text)));
}

// A CONNACK's code: MQTT 5's reason codes from 128 up, MQTT 3.1.1's from 1 to 5 (a broker
// that speaks only the older protocol refuses the newer one with one of those).
QString MqttSession::describeRefusal(int code) const
{
    const char *text = code >= 128 ? mosquitto_reason_string(code) : mosquitto_connack_string(code);
    return DisplayText::escaped(withoutFinalStop(QString::fromUtf8(text)));
}

void MqttSession::onConnect(
    mosquitto *client, void *self, int code, int, const mqtt5__property *props)
{
    auto *session = static_cast<MqttSession *>(self);
    {
        const std::lock_guard lock(session->m_mutex);
        session->m_answered = true;
    }
    if (code != 0) {
        session->post(MqttEvent::refused(session->describeRefusal(code)));
        return;
    }
    // Subscribed here, on the loop's thread, so that no command sent right after the
    // connect can pass unseen.
    const QByteArray &subscription = session->m_target.subscription;
    if (!subscription.isEmpty())
        mosquitto_subscribe_v5(client, nullptr, subscription.constData(), 1, 0, nullptr);
    uint32_t largest = 0; // stays 0 when the broker sets no limit
    mosquitto_property_read_int32(props, MQTT_PROP_MAXIMUM_PACKET_SIZE, &largest, false);
    session->post(MqttEvent::connected(largest));
}

void MqttSession::onDisconnect(mosquitto *, void *self, int code, const mqtt5__property *)
{
    auto *session = static_cast<MqttSession *>(self);
    session->post(MqttEvent::ended(session->describe(code)));
}

void MqttSession::onPublish(mosquitto *, void *self, int mid, int, const mqtt5__property *)
{
    static_cast<MqttSession *>(self)->written(mid);
}

void MqttSession::onMessage(
    mosquitto *, void *self, const mosquitto_message *message, const mqtt5__property *)
{
    const qsizetype size = qMax(0, message->payloadlen);
    const QByteArray payload(
        static_cast<const char *>(message->payload), qMin(size, LongestIncomingPayload));
    static_cast<MqttSession *>(self)->post(
        MqttEvent::message(QByteArray(message->topic), payload, size > LongestIncomingPayload));
}

void MqttSession::onLog(mosquitto *, void *self, int level, const char *text)
{
    if (!(level & MOSQ_LOG_ERR) || !text)
        return;
    auto *session = static_cast<MqttSession *>(self);
    std::unique_lock lock(session->m_mutex);
    if (!session->m_firstError.isEmpty())
        return;
    session->m_firstError = tidiedLogLine(QString::fromUtf8(text));
    const QString reason = session->m_firstError;
    const bool answered = session->m_answered;
    lock.unlock();
    // A TLS check that fails on the loop's thread ends the loop with no other word: this
    // line is all there is to tell.
    if (!answered)
        session->post(MqttEvent::ended(reason));
}
