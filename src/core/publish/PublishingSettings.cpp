#include "PublishingSettings.h"

#include "settings/SettingsFile.h"

namespace {

const QString Application = QStringLiteral("Vuestrel-Divo");
const QString PublicKey = QStringLiteral("Publishing/Public");

} // namespace

namespace PublishingSettings {

PublishingOptions read()
{
    return read(QSettings(QSettings::IniFormat, QSettings::UserScope, Application, Application));
}

PublishingOptions read(const QSettings &s)
{
    PublishingOptions o;
    o.publicRead = s.value(PublicKey).toString() == QLatin1String("1");
    return o;
}

bool write(const PublishingOptions &options)
{
    SettingsFile::makePrivate();
    QSettings s(QSettings::IniFormat, QSettings::UserScope, Application, Application);
    write(s, options);
    s.sync();
    return s.status() == QSettings::NoError;
}

void write(QSettings &s, const PublishingOptions &o)
{
    s.setValue(PublicKey, QString::number(o.publicRead ? 1 : 0));
}

} // namespace PublishingSettings
