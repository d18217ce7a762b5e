/*
 * Looks up one text at a time; a password missing from the keyring falls through to the file, then
 * to the key's default.
 */
#include "SettingsReader.h"

std::optional<QString> SettingsReader::text(const SettingKey &key)
{
    if (key.kind == SettingKind::ProtectedText) {
        CredentialStore::Read secret = m_keyring.read(key.key);
        // Stays false after one failure, even if a later read succeeds.
        m_keyringReachable = m_keyringReachable && secret.keyringReachable;
        if (secret.value)
            return std::move(secret.value);
    }
    return m_store.textOrDefault(key);
}

std::optional<QString> SettingsReader::text(const QString &group, const QString &key) const
{
    SettingsStore::Read stored = m_store.readIn(group, key);
    if (stored.presence != SettingsStore::Presence::Text)
        return std::nullopt;
    return std::move(stored.text);
}
