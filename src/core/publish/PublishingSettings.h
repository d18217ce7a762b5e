#pragma once

#include "PublishingOptions.h"

class SettingsStore;

// The group "Publishing" of the settings file, beside the window's "Settings": read by the
// window and the headless command alike, written by the window's Publishing dialog. A value
// that is missing or cannot be used gives its default.
namespace PublishingSettings {

PublishingOptions read();
PublishingOptions read(const SettingsStore &store);
// False when the settings file could not be written.
bool write(const PublishingOptions &options);
void write(SettingsStore &store, const PublishingOptions &options);

} // namespace PublishingSettings
