#pragma once

#include "SettingsTable.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <optional>

// The per-user settings file, section "Settings". Every read and write stands alone: a
// damaged or hostile file gives what could be read and nothing else, never a failure that
// stops the program.
class SettingsStore
{
public:
    enum class Presence { Absent, Text, NotText };
    struct Read
    {
        Presence presence = Presence::Absent;
        QString text;
    };

    SettingsStore();

    Read read(const QString &key) const;
    // The stored text, the key's default when nothing is stored, nothing when what is
    // stored is not a text.
    std::optional<QString> textOrDefault(const SettingKey &key) const;
    void write(const QString &key, const QString &text);
    void remove(const QString &key);
    // The same for a group of our own beside the window's section ("Motion", ...).
    Read readIn(const QString &group, const QString &key) const;
    void writeIn(const QString &group, const QString &key, const QString &text);

    // Drops every key of the section that is not one of ours, so that the next save leaves a
    // clean section behind whatever was in it. Other groups of the file (the archive's, the
    // motion trigger's) belong to other parts of the program and are left as they are.
    void keepOnly(const QStringList &ourKeys);

    // Deletes the section; false when there was nothing to delete.
    bool removeSection();

    bool sync(); // false when the file could not be written

private:
    mutable QSettings m_settings;
};
