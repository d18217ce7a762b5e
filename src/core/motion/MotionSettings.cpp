/*
 * Reads and writes the motion trigger's settings and derives the detector's two limits from the
 * one sensitivity. Both limits fall as sensitivity rises, so fewer cells need to change, and each
 * by less.
 */
#include "MotionSettings.h"

#include "settings/SettingsConversion.h"
#include "settings/SettingsReader.h"
#include "settings/SettingsStore.h"

#include <cmath>

using SettingsConversion::wholeIn;

// Every 20 steps down double the share: at 60 it is 0.0025 * 2^2 = 0.01.
double MotionSettings::thresholdShare() const
{
    return 0.0025 * std::pow(2.0, (maximumSensitivity - sensitivity) / 20.0);
}

// Linear, from 3.0 at 100 to 6.96 at 1; 60 gives 3 + 40 / 25 = 4.6.
double MotionSettings::noiseFactor() const
{
    return 3.0 + (maximumSensitivity - sensitivity) / 25.0;
}

MotionSettings MotionSettings::read(const SettingsReader &reader)
{
    MotionSettings settings;
    const auto text = [&](const char *key) {
        // A missing entry becomes empty text, which for the mask means nothing masked.
        return reader.text(group, QLatin1String(key)).value_or(QString());
    };
    settings.enabled = wholeIn(text("Enabled"), 0, 1).value_or(settings.enabled) == 1;
    settings.sensitivity = wholeIn(text("Sensitivity"), minimumSensitivity, maximumSensitivity)
                               .value_or(settings.sensitivity);
    settings.minimumGapSeconds
        = wholeIn(text("MinimumGap"), 1, longestGapSeconds).value_or(settings.minimumGapSeconds);
    settings.mask = MotionMask::fromText(text("Mask"));
    return settings;
}

void MotionSettings::write(SettingsStore &store) const
{
    store.writeIn(group, QStringLiteral("Enabled"), QString::number(enabled ? 1 : 0));
    store.writeIn(group, QStringLiteral("Sensitivity"), QString::number(sensitivity));
    store.writeIn(group, QStringLiteral("MinimumGap"), QString::number(minimumGapSeconds));
    store.writeIn(group, QStringLiteral("Mask"), mask.toText());
}
