/*
 * Runs one MqttSession at a time in a cycle of attempt, failure and pause. startAttempt() starts a
 * session and the answer timer, and the session's events return through the sink to
 * onSessionEvent(). A failure, a loss or a missing answer leads to endAttempt(), whose retry timer
 * calls startAttempt() again. m_open stays true through the pauses, and close() breaks the cycle.
 */
#include "MqttConnection.h"

#include "MqttEventSink.h"
#include "MqttSession.h"

MqttConnection::MqttConnection(QObject *parent)
    : QObject(parent)
    , m_sink(std::make_shared<MqttEventSink>(this,
          [this](quint64 session, const MqttEvent &event) { onSessionEvent(session, event); }))
{
    m_answerTimer.setSingleShot(true);
    m_retryTimer.setSingleShot(true);
    connect(&m_answerTimer, &QTimer::timeout, this, &MqttConnection::onAnswerTimeout);
    connect(&m_retryTimer, &QTimer::timeout, this, &MqttConnection::startAttempt);
}

MqttConnection::~MqttConnection()
{
    close();
    m_sink->detach();
}

void MqttConnection::setAnswerTimeout(std::chrono::milliseconds timeout)
{
    m_answerTimeout = timeout;
}

void MqttConnection::open(const MqttTarget &target)
{
    close();
    m_target = target;
    m_open = true;
    m_pause = FirstPause;
    startAttempt();
}

void MqttConnection::close(const std::optional<MqttMessage> &last, std::chrono::milliseconds bound)
{
    // Must come before letGoOfSession(), which clears m_connected and so makes publish() answer
    // NotConnected.
    if (m_connected && last)
        publish(*last);
    m_open = false;
    m_retryTimer.stop();
    const std::shared_ptr<MqttSession> session = letGoOfSession();
    if (session && bound.count() > 0)
        session->waitUntilFinished(bound);
}

std::shared_ptr<MqttSession> MqttConnection::letGoOfSession()
{
    m_answerTimer.stop();
    m_connected = false;
    m_maximumPacketSize = 0;
    std::shared_ptr<MqttSession> session = std::move(m_session);
    if (session)
        session->finish(); // its events from now on find no session of that id here
    return session;
}

void MqttConnection::startAttempt()
{
    if (!m_open)
        return;
    // Events are queued to this object's thread, so none is handled before m_session is set.
    m_session = MqttSession::start(m_target, m_sink, ++m_sessionId);
    m_answerTimer.start(m_answerTimeout);
}

void MqttConnection::onSessionEvent(quint64 session, const MqttEvent &event)
{
    // The number stays the same after a session is let go, so during a pause only the empty
    // m_session tells its late events apart.
    if (!m_session || session != m_sessionId)
        return; // from a session already let go of
    switch (event.kind) {
    case MqttEvent::Kind::Connected:
        m_answerTimer.stop();
        m_connected = true;
        m_maximumPacketSize = event.maximumPacketSize;
        m_pause = FirstPause;
        emit connected();
        break;
    case MqttEvent::Kind::Refused:
        endAttempt(event.reason, true);
        break;
    case MqttEvent::Kind::Ended:
        endAttempt(event.reason, false);
        break;
    case MqttEvent::Kind::Message:
        emit messageArrived(event.topic, event.payload, event.truncated);
        break;
    }
}

void MqttConnection::onAnswerTimeout()
{
    if (!m_session)
        return;
    QString reason = QStringLiteral("no answer within %1 s")
                         .arg(QString::number(double(m_answerTimeout.count()) / 1000.0));
    // What libmosquitto found wrong, should the broker have had no chance to answer.
    if (const QString error = m_session->firstError(); !error.isEmpty())
        reason += QStringLiteral(" (%1)").arg(error);
    endAttempt(reason, false);
}

void MqttConnection::endAttempt(const QString &reason, bool refused)
{
    // Done first, so that a second Ended from the same session cannot start another pause or
    // double it again.
    letGoOfSession();
    m_retryTimer.start(m_pause);
    // Failures in a row wait 1, 2, 4, 8, 16, 32 and then 60 s, as 64 is capped; a Connected event
    // sets it back to 1 s.
    m_pause = std::min(m_pause * 2, LongestPause);
    // Emitted after the retry timer has started, so a slot that calls close() also stops the
    // coming attempt.
    emit failed(reason, refused);
}

MqttSendResult MqttConnection::publish(const MqttMessage &message)
{
    if (!m_connected || !m_session)
        return {MqttSendResult::Outcome::NotConnected, {}};
    return m_session->publish(message);
}

qint64 MqttConnection::unsentBytes() const
{
    return m_session ? m_session->unsentBytes() : 0;
}
