#pragma once

#include <QString>

#include <optional>

// Whether the camera is a network camera rather than the V4L2 device, and which: the group
// "NetworkCamera" of the settings file, and its password beside the others in the desktop
// keyring, never in the file.
struct NetworkCameraOptions
{
    bool use = false;
    QString address; // rtsp://, rtsps://, http:// or https://
    QString user;
    bool overUdp = false; // RTSP's pictures over UDP; TCP passes firewalls and loses nothing
};

namespace NetworkCameraSettings {

NetworkCameraOptions read();
bool write(const NetworkCameraOptions &options); // false when the file could not be written

std::optional<QString> password(); // nullopt: none stored, or no keyring
bool setPassword(const QString &password); // empty removes it; false: no keyring

} // namespace NetworkCameraSettings
