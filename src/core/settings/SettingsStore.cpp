/*
 * Wraps one QSettings object and addresses every value as group/key. Opening for writing first
 * sets an unreadable file aside and makes the file private; the modifying methods assert that this
 * mode was chosen. Changes gather in QSettings, and sync reports whether the file took them. The
 * static save runs that whole sequence around a callback.
 */
#include "SettingsStore.h"

#include "SettingsFile.h"

#include "program/Profile.h"

namespace {
const QString Section = QStringLiteral("Settings");
const QString Application = QStringLiteral("Vuestrel-Divo");

QString inSection(const QString &key)
{
    return Section + u'/' + key;
}
} // namespace

namespace {
// Runs before the file is opened: QSettings reads it once, when it is made.
SettingsStore::Access prepared(SettingsStore::Access access)
{
    if (access == SettingsStore::Access::Write) {
        if (SettingsFile::problem())
            SettingsFile::setAside();
        SettingsFile::makePrivate();
    }
    return access;
}
} // namespace

// Members are initialised in declaration order, so m_access, and with it prepared(), comes before
// m_settings. Swapping the two declarations would let QSettings open the file before it was set
// aside.
SettingsStore::SettingsStore(Access access)
    : m_access(prepared(access))
    , m_settings(
          QSettings::IniFormat, QSettings::UserScope, Application, Application + Profile::suffix())
{ }

SettingsStore::Read SettingsStore::read(const QString &key) const
{
    return readIn(Section, key);
}

SettingsStore::Read SettingsStore::readIn(const QString &group, const QString &key) const
{
    const QVariant value = m_settings.value(group + u'/' + key);
    if (!value.isValid())
        return {};
    // The INI reader turns an unquoted value with commas, such as a, b, into a string list, which
    // is reported as NotText instead of being joined or cut.
    if (value.typeId() != QMetaType::QString)
        return {Presence::NotText, {}};
    return {Presence::Text, value.toString()};
}

std::optional<QString> SettingsStore::textOrDefault(const SettingKey &key) const
{
    const Read stored = read(key.key);
    switch (stored.presence) {
    case Presence::Absent:
        return key.defaultText;
    case Presence::Text:
        return stored.text;
    default:
        return std::nullopt;
    }
}

void SettingsStore::write(const QString &key, const QString &text)
{
    Q_ASSERT(m_access == Access::Write);
    m_settings.setValue(inSection(key), text);
}

void SettingsStore::writeIn(const QString &group, const QString &key, const QString &text)
{
    Q_ASSERT(m_access == Access::Write);
    m_settings.setValue(group + u'/' + key, text);
}

void SettingsStore::remove(const QString &key)
{
    Q_ASSERT(m_access == Access::Write);
    m_settings.remove(inSection(key));
}

void SettingsStore::keepOnly(const QStringList &ourKeys)
{
    Q_ASSERT(m_access == Access::Write);
    m_settings.beginGroup(Section);
    // Inside the group, allKeys gives names without the "Settings/" prefix, so ourKeys must hold
    // bare names. It returns a separate list, so removing entries during the loop is fine.
    for (const QString &key : m_settings.allKeys()) {
        if (!ourKeys.contains(key))
            m_settings.remove(key);
    }
    m_settings.endGroup();
}

bool SettingsStore::removeSection()
{
    Q_ASSERT(m_access == Access::Write);
    m_settings.beginGroup(Section);
    // Asked before the removal, since afterwards the section is empty either way.
    const bool any = !m_settings.allKeys().isEmpty();
    m_settings.endGroup();
    m_settings.remove(Section);
    return any;
}

// The file was made private before the first byte went in; the write keeps its mode.
bool SettingsStore::sync()
{
    Q_ASSERT(m_access == Access::Write);
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}

bool SettingsStore::save(const std::function<void(SettingsStore &)> &write)
{
    SettingsStore store(Access::Write);
    write(store);
    return store.sync();
}
