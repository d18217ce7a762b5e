#pragma once

#include "CaptionExtras.h"

class SettingsStore;

// The group "Caption" of the settings file, beside the window's "Settings": read by the
// window and the headless command alike, written by the window's caption dialog. A value
// that is missing or cannot be used gives its default. Colours are kept as the window's are,
// a whole number 0x00BBGGRR.
namespace CaptionSettings {

CaptionExtras read();
CaptionExtras read(const SettingsStore &store);
// False when the settings file could not be written.
bool write(const CaptionExtras &extras);
void write(SettingsStore &store, const CaptionExtras &extras);

} // namespace CaptionSettings
