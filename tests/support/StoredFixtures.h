#pragma once

#include "TestFiles.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QString>

namespace fixture {

using Stored = QHash<QString, QString>;

// Replaces the stored settings with these keys; every other key takes its default.
inline void storeSettings(const Stored &values)
{
    SettingsStore store(SettingsStore::Access::Write);
    store.removeSection();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        store.write(it.key(), it.value());
    store.sync();
}

using TestFiles::readAll;

// Decoded again from the file, as any reader of the JPEG would see it.
inline QImage decoded(const QString &path)
{
    return QImage(path, "JPEG").convertToFormat(QImage::Format_RGB32);
}

inline bool near(QRgb a, QColor b, int tolerance = 24)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
        && qAbs(qBlue(a) - b.blue()) <= tolerance;
}

// The page for the default settings, byte for byte.
inline QByteArray defaultPage(int width = 160, int height = 120)
{
    return "<html><head>\r\n"
           "<meta http-equiv=\"Refresh\" content=\"60\">\r\n"
           "</head><body>\r\n"
           "<h2>Vuestrel-Divo</h2>\r\n"
           "<img src=\"vuestrellite.jpg\" Width = "
        + QByteArray::number(width) + " Height = " + QByteArray::number(height)
        + " > \r\n"
          "</body></html>\r\n";
}

} // namespace fixture
