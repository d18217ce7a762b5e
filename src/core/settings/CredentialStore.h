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

    static QString keyFor(const QString &name);
};
