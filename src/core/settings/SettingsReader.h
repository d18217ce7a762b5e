#pragma once

#include "CredentialStore.h"
#include "SettingsStore.h"

#include <optional>

// Reads stored settings as texts, one key at a time, the way both the window and the
// headless command take them: a password from the keyring, where a plain value that an
// older run left in the settings file is still taken; every other key from the file, or
// its default when absent.
class SettingsReader
{
public:
    // nullopt when what is stored under the key cannot be read as text.
    std::optional<QString> text(const SettingKey &key);
    // A key of one of our own groups beside the window's section; nullopt when it is not
    // there, or not text.
    std::optional<QString> text(const QString &group, const QString &key) const;
    // False once a password was asked for and no keyring answered.
    bool keyringReachable() const { return m_keyringReachable; }

private:
    SettingsStore m_store;
    CredentialStore m_keyring;
    bool m_keyringReachable = true;
};
