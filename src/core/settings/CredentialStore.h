#pragma once

#include <QString>

#include <optional>

// Passwords in the desktop keyring (Secret Service), under the service "Vuestrel-Divo"
// and the key "Settings/<name>". Never falls back to a file: where no keyring can be
// reached, nothing is stored and the caller is told.
class CredentialStore
{
public:
    struct Read
    {
        std::optional<QString> value; // nullopt: no entry, or no keyring
        bool keyringReachable = true;
    };

    Read read(const QString &name) const;
    bool write(const QString &name, const QString &value) const;
    bool remove(const QString &name) const; // true when an entry was deleted
    // Writes the value, or removes the entry for an empty one; false only when a value
    // could not be kept (no keyring).
    bool replace(const QString &name, const QString &value) const;

    static QString keyFor(const QString &name);
};
