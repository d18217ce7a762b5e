#pragma once

#include "MqttOptions.h"

#include <optional>

// The group "Mqtt" of the settings file, and the broker's password beside the others in the
// desktop keyring, never in the file.
namespace MqttSettings {

MqttOptions read();
bool write(const MqttOptions &options); // false when the file could not be written

std::optional<QString> password(); // nullopt: none stored, or no keyring
bool setPassword(const QString &password); // empty removes it; false: no keyring

} // namespace MqttSettings
