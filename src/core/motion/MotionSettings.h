#pragma once

#include "MotionMask.h"

#include <QString>

class SettingsReader;
class SettingsStore;

// The motion trigger's settings, kept in the group "Motion" of the settings file beside the
// window's own section. Out-of-range or unreadable values give the defaults.
struct MotionSettings
{
    static constexpr int minimumSensitivity = 1;
    static constexpr int maximumSensitivity = 100;
    static constexpr int longestGapSeconds = 24 * 3600;
    static inline const QString group = QStringLiteral("Motion");

    bool enabled = false;
    int sensitivity = 60; // higher: smaller changes count
    int minimumGapSeconds = 10; // between two motion captures
    MotionMask mask;

    // The share of watched cells that must change for the picture to count as moving:
    // 8% at the least sensitive setting, 1% at the default, 0.25% at the most sensitive.
    double thresholdShare() const;
    // How far past its own noise a cell must change, in standard deviations.
    double noiseFactor() const;

    static MotionSettings read(const SettingsReader &reader);
    void write(SettingsStore &store) const;
    bool operator==(const MotionSettings &other) const = default;
};
