#pragma once

#include "CaptureOptions.h"
#include "settings/SettingsTable.h"

#include <QString>

#include <functional>
#include <optional>

// What one capture needs, from the texts the settings are stored as: from the settings file
// for the headless command, from the controls' texts for the window. They are converted the
// way the window loads them into its controls: a value that cannot be read, converted or
// taken by its control leaves the control as it was designed (check boxes off, no list
// selection, the design colours of the swatches, empty boxes, a frame size of 0). Reads,
// never writes.
class StoredCaptureSettings
{
public:
    // The text stored under a key, its default when absent, or nullopt when what is
    // stored there cannot be read as text.
    using TextSource = std::function<std::optional<QString>(const SettingKey &key)>;

    // From the settings file (with its caption, archive and publishing groups), without the
    // password.
    static CaptureOptions read();
    // From the keyring, or the settings file where an older run left it.
    static QString readPassword();
    static CaptureOptions fromTexts(const TextSource &source);

    // The font list's entry for a stored face: the face itself when the list holds it in
    // exactly this letter case; for a face that is not installed, the installed family the
    // font system substitutes for it (Arial is drawn as Liberation Sans where that is
    // installed). Empty for an installed face in another letter case, and when nothing better
    // than the desktop's general fallback face would stand in.
    static QString listedFontName(const QString &name);
};
