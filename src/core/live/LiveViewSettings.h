#pragma once

#include "LiveServerOptions.h"
#include "LiveViewOptions.h"

#include <QByteArray>

class SettingsStore;

// The group "LiveView" of the settings file, and the access key beside the passwords in the
// desktop keyring. A value that is missing or cannot be used gives its default.
namespace LiveViewSettings {

LiveViewOptions read();
LiveViewOptions read(const SettingsStore &store);
bool write(const LiveViewOptions &options); // false when the file could not be written

// What the server is to bind, from the user's choice (an address that cannot be read keeps
// the view on this computer).
LiveServerOptions serverOptions(const LiveViewOptions &options);

struct Key
{
    QByteArray key;
    bool kept = true; // false: no keyring, the key lasts for this run
};
// The stored key, or a new one made and stored the first time.
Key key();
// A new key in place of the old one: links given out stop working.
Key renewKey();

} // namespace LiveViewSettings
