/*
 * Passes each reported event on to the broker connection, the user's programs or both, and funnels
 * their status lines into one signal. A cycle arrives in two steps: captured starts the first
 * program as soon as the picture exists, and cycleEnded publishes the result once the upload is
 * settled.
 */
#include "EventHub.h"

EventHub::EventHub(QObject *parent)
    : QObject(parent)
    , m_afterCapture(QStringLiteral("after capture"), QStringLiteral("capture"))
    , m_afterUpload(QStringLiteral("after upload"), QStringLiteral("upload"))
    , m_onMotion(QStringLiteral("on motion"), QStringLiteral("motion"))
{
    for (HookRunner *runner : {&m_afterCapture, &m_afterUpload, &m_onMotion})
        connect(runner, &HookRunner::statusLine, this, &EventHub::statusLine);
    connect(&m_mqtt, &EventPublisher::statusLine, this, &EventHub::statusLine);
    connect(&m_mqtt, &EventPublisher::captureRequested, this, &EventHub::captureRequested);
}

void EventHub::applyHooks(const HookOptions &hooks)
{
    // One time limit is shared by the three programs.
    m_afterCapture.setCommand(hooks.afterCapture, hooks.timeLimitSeconds);
    m_afterUpload.setCommand(hooks.afterUpload, hooks.timeLimitSeconds);
    m_onMotion.setCommand(hooks.onMotion, hooks.timeLimitSeconds);
}

void EventHub::applyMqtt(const MqttOptions &options, const std::optional<QString> &password)
{
    m_mqtt.start(options, password);
}

void EventHub::captured(const QString &picturePath, const QDateTime &time)
{
    m_afterCapture.run(picturePath, time);
}

void EventHub::cycleEnded(const CaptureEvent &event, const QString &picturePath)
{
    m_mqtt.captured(event);
    // uploaded is optional: both false (the upload failed) and nullopt (uploads are off) differ
    // from true, so neither starts the program.
    if (event.uploaded == true)
        m_afterUpload.run(picturePath, event.time);
}

void EventHub::motion(bool on, const QString &picturePath, const QDateTime &time)
{
    m_mqtt.motion(on);
    // The end of a movement is published but starts no program.
    if (on)
        m_onMotion.run(picturePath, time);
}

void EventHub::waitForPrograms()
{
    for (HookRunner *runner : {&m_afterCapture, &m_afterUpload, &m_onMotion})
        runner->waitForFinished();
}
