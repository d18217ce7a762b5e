#pragma once

#include "ArchiveOptions.h"

class SettingsStore;

// The group "Archive" of the settings file, beside the window's "Settings": read by the
// window and the headless command alike, written by the window's archive dialog. A value
// that is missing or cannot be used gives its default.
namespace ArchiveSettings {

ArchiveOptions read();
ArchiveOptions read(const SettingsStore &store);
// False when the settings file could not be written.
bool write(const ArchiveOptions &options);
void write(SettingsStore &store, const ArchiveOptions &options);

} // namespace ArchiveSettings
