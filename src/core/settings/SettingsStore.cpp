#include "SettingsStore.h"

#include "SettingsFile.h"

namespace {
const QString Section = QStringLiteral("Settings");
const QString Application = QStringLiteral("Vuestrel-Divo");

QString inSection(const QString &key)
{
    return Section + u'/' + key;
}
} // namespace

SettingsStore::SettingsStore()
    : m_settings(QSettings::IniFormat, QSettings::UserScope, Application, Application)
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
    m_settings.setValue(inSection(key), text);
}

void SettingsStore::writeIn(const QString &group, const QString &key, const QString &text)
{
    m_settings.setValue(group + u'/' + key, text);
}

void SettingsStore::remove(const QString &key)
{
    m_settings.remove(inSection(key));
}

void SettingsStore::keepOnly(const QStringList &ourKeys)
{
    m_settings.beginGroup(Section);
    for (const QString &key : m_settings.allKeys()) {
        if (!ourKeys.contains(key))
            m_settings.remove(key);
    }
    m_settings.endGroup();
}

bool SettingsStore::removeSection()
{
    m_settings.beginGroup(Section);
    const bool any = !m_settings.allKeys().isEmpty();
    m_settings.endGroup();
    m_settings.remove(Section);
    return any;
}

// The file is made private before the first byte goes in; the write keeps its mode.
bool SettingsStore::sync()
{
    SettingsFile::makePrivate();
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}
