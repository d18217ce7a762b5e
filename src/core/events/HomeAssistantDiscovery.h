#pragma once

#include "MqttMessage.h"

#include <QList>
#include <QString>

// Home Assistant's MQTT discovery: retained configs under
// "homeassistant/<component>/<node id>/<object id>/config", so that a hub that starts later
// still finds the camera. The node id is made from the topic prefix P (by default
// "vuestrel/<profile>", giving "vuestrel_<profile>"), which two cameras on one broker
// cannot share anyway. The object ids are "snapshot", "motion" and "capture":
//   camera         topic P/snapshot (the JPEG's bytes as they are)
//   binary_sensor  device_class motion, state_topic P/motion, payload_on "ON", payload_off "OFF"
//   button         "Capture now": command_topic P/command, payload_press "capture"
// Each carries unique_id (<node id>_<object id>), name, availability (P/availability,
// "online"/"offline") and the one device they share (identifiers, name, manufacturer, model,
// sw_version).
namespace HomeAssistantDiscovery {

inline constexpr char DiscoveryPrefix[] = "homeassistant";

QList<MqttMessage> announcements(const QString &prefix);
// Empty retained messages on the same topics: Home Assistant forgets the entities, for
// when discovery is turned off.
QList<MqttMessage> withdrawals(const QString &prefix);

} // namespace HomeAssistantDiscovery
