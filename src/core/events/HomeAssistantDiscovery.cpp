/*
 * Builds the retained config messages from which Home Assistant creates a camera, a motion sensor
 * and a button, and the empty ones that remove them again. Both lists get their topics from
 * configTopic, so a withdrawal hits exactly what an announcement left. The configs repeat topics
 * and payloads that EventPublisher sends or expects, so a change on one side needs the same change
 * on the other.
 */
#include "HomeAssistantDiscovery.h"

#include "MqttTopics.h"
#include "program/Profile.h"
#include "program/Version.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// component is the kind of entity Home Assistant creates; objectId tells the camera's entities
// apart in config topics and unique ids.
struct Entity
{
    const char *component;
    const char *objectId;
};

constexpr Entity Camera{"camera", MqttTopics::Snapshot};
constexpr Entity MotionSensor{"binary_sensor", MqttTopics::Motion};
// Here the capture leaf serves only as an id; a press goes to the command topic.
constexpr Entity CaptureButton{"button", MqttTopics::Capture};

// The node id keeps cameras with different ids apart below the shared discovery prefix. Changing
// this scheme would leave configs retained under the old topics, out of reach of withdrawals.
QByteArray configTopic(const QString &prefix, const Entity &entity)
{
    return QStringLiteral("%1/%2/%3/%4/config")
        .arg(QLatin1String(HomeAssistantDiscovery::DiscoveryPrefix),
            QLatin1String(entity.component), MqttTopics::nodeId(prefix),
            QLatin1String(entity.objectId))
        .toUtf8();
}

QString text(const QByteArray &utf8)
{
    return QString::fromUtf8(utf8);
}

// The three configs carry the same identifier, which makes Home Assistant group the entities under
// one device. A profile named "porch" gives the device name "Vuestrel-Divo porch"; the default
// profile adds nothing.
QJsonObject device(const QString &prefix)
{
    const QString product = QStringLiteral("Vuestrel-Divo");
    return {
        {QStringLiteral("identifiers"), QJsonArray{MqttTopics::nodeId(prefix)}},
        {QStringLiteral("name"),
            Profile::isDefault() ? product : product + QLatin1Char(' ') + Profile::name()},
        {QStringLiteral("manufacturer"), product},
        {QStringLiteral("model"), QStringLiteral("vuestrellite webcam")},
        {QStringLiteral("sw_version"), QStringLiteral(VD_VERSION)},
    };
}

// What every entity of the camera carries.
QJsonObject common(const QString &prefix, const Entity &entity, const QString &name)
{
    // The payloads must match those EventPublisher publishes and sets as its will, or the entities
    // would not follow the camera's state.
    const QJsonObject availability{
        {QStringLiteral("topic"), text(MqttTopics::topic(prefix, MqttTopics::Availability))},
        {QStringLiteral("payload_available"), QStringLiteral("online")},
        {QStringLiteral("payload_not_available"), QStringLiteral("offline")},
    };
    return {
        {QStringLiteral("unique_id"),
            MqttTopics::nodeId(prefix) + QLatin1Char('_') + QLatin1String(entity.objectId)},
        {QStringLiteral("name"), name},
        {QStringLiteral("availability"), QJsonArray{availability}},
        {QStringLiteral("device"), device(prefix)},
    };
}

// Retained, so that a Home Assistant started later still finds the config.
MqttMessage announcement(const QString &prefix, const Entity &entity, QJsonObject config)
{
    return {
        configTopic(prefix, entity), QJsonDocument(config).toJson(QJsonDocument::Compact), 0, true};
}

} // namespace

namespace HomeAssistantDiscovery {

QList<MqttMessage> announcements(const QString &prefix)
{
    const auto topic
        = [&prefix](const char *leaf) { return text(MqttTopics::topic(prefix, leaf)); };
    QJsonObject camera = common(prefix, Camera, QStringLiteral("Snapshot"));
    camera.insert(QStringLiteral("topic"), topic(MqttTopics::Snapshot));
    QJsonObject motion = common(prefix, MotionSensor, QStringLiteral("Motion"));
    motion.insert(QStringLiteral("device_class"), QStringLiteral("motion"));
    motion.insert(QStringLiteral("state_topic"), topic(MqttTopics::Motion));
    motion.insert(QStringLiteral("payload_on"), QStringLiteral("ON"));
    motion.insert(QStringLiteral("payload_off"), QStringLiteral("OFF"));
    QJsonObject button = common(prefix, CaptureButton, QStringLiteral("Capture now"));
    button.insert(QStringLiteral("command_topic"), topic(MqttTopics::Command));
    // EventPublisher::onMessage compares the payload with exactly this word; any other would be
    // ignored.
    button.insert(QStringLiteral("payload_press"), QStringLiteral("capture"));
    return {announcement(prefix, Camera, camera), announcement(prefix, MotionSensor, motion),
        announcement(prefix, CaptureButton, button)};
}

QList<MqttMessage> withdrawals(const QString &prefix)
{
    QList<MqttMessage> messages;
    // In MQTT an empty retained message deletes the one the broker holds for that topic, and Home
    // Assistant drops the entity. Where nothing was announced, it has no effect.
    for (const Entity &entity : {Camera, MotionSensor, CaptureButton})
        messages.append({configTopic(prefix, entity), {}, 0, true});
    return messages;
}

} // namespace HomeAssistantDiscovery
