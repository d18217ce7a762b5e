#pragma once

#include "SettingsTable.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>

#include <optional>

// The one way into the per-user settings file: the window's section "Settings" and the
// groups of our own beside it ("Archive", "Publishing", "Motion"). Every read and write
// stands alone: a damaged or hostile file gives what could be read and nothing else, never
// a failure that stops the program.
//
// Whatever writes opens the store for writing, so that a file that could not be read is
// never written over: Qt's INI writer would turn it into a "readable" file holding only
// the keys it understood, and the next save would then put defaults over what the user
// had. The unreadable file is set aside first (SettingsFile::setAside), and the new one is
// private to its owner before the first byte goes in.
class SettingsStore
{
public:
    enum class Access { Read, Write };
    enum class Presence { Absent, Text, NotText };
    struct Read
    {
        Presence presence = Presence::Absent;
        QString text;
    };

    explicit SettingsStore(Access access = Access::Read);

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

    // Opens the store for writing, lets `write` put its values in and saves them; false when
    // the file could not be written.
    static bool save(const std::function<void(SettingsStore &)> &write);

private:
    Access m_access;
    mutable QSettings m_settings;
};
