#include "StoredCaptureSettings.h"

#include "CaptionSettings.h"
#include "archive/ArchiveSettings.h"
#include "publish/PublishingSettings.h"
#include "settings/DesignedControls.h"
#include "settings/SettingsConversion.h"
#include "settings/SettingsReader.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLocale>

namespace {

// Converts one key at a time; every accessor gives nullopt when the window's control
// would have refused the value.
class Reader
{
public:
    explicit Reader(const StoredCaptureSettings::TextSource &source)
        : m_source(source)
    { }

    // Cut where the window's text box would cut it: a title of megabytes would otherwise
    // be laid out and drawn in full every cycle.
    std::optional<QString> text(const char *key) const
    {
        const SettingKey *k = SettingsTable::find(QString::fromLatin1(key));
        std::optional<QString> stored = k ? m_source(*k) : std::nullopt;
        if (stored)
            stored->truncate(DesignedControls::textBoxMaxLength);
        return stored;
    }

    std::optional<qint32> whole(const char *key) const
    {
        const SettingKey *k = SettingsTable::find(QString::fromLatin1(key));
        const std::optional<QString> stored = k ? m_source(*k) : std::nullopt;
        if (!stored)
            return std::nullopt;
        return SettingsConversion::toWhole(k->kind, *stored, m_locale);
    }

    // Only the checked state counts as on; grey is off.
    bool checked(const char *key) const { return whole(key) == 1; }
    // The upload gate is the exception: only the off state (or a refused value) is off.
    bool notOff(const char *key) const { return whole(key).value_or(0) != 0; }

    QColor colour(const char *key, const QColor &design) const
    {
        const std::optional<qint32> ref = whole(key);
        return ref ? SettingsConversion::fromColorRef(*ref) : design;
    }

    // The number of the selected list entry; 0 when the index selects none.
    int entry(const char *key, const QList<int> &entries) const
    {
        const std::optional<qint32> index = whole(key);
        if (!index || *index < 0 || *index >= entries.size())
            return 0;
        return entries.at(*index);
    }

private:
    const StoredCaptureSettings::TextSource &m_source;
    const QLocale m_locale = QLocale::system();
};

CaptionOptions captionOptions(const Reader &r)
{
    CaptionOptions o;
    o.topLine = r.checked("TopOption");
    o.bottomLine = r.checked("BottomOption");
    o.split = r.checked("Split");
    o.reverse = r.checked("Reverse");
    o.centered = r.checked("Centered");
    o.transparent = r.checked("Transparent");
    o.frameOn = r.checked("FrameOption");
    o.frameSize = r.entry("FramesIndex", DesignedControls::frameSizes());
    o.fontName = StoredCaptureSettings::listedFontName(r.text("SelectedFontName").value_or(""));
    o.fontSize = r.entry("FontSizeIndex", DesignedControls::fontSizes());
    o.bold = r.checked("Bold");
    o.italic = r.checked("Italic");
    o.underline = r.checked("UnderScore");
    o.textColor = r.colour("FGColor", DesignedControls::textColor());
    o.bandColor = r.colour("BGColor", DesignedControls::swatchColor());
    o.frameColor = r.colour("FrameColor", DesignedControls::swatchColor());
    o.title = r.text("Title").value_or(QString());
    o.background = DesignedControls::canvasBackground();
    return o;
}

} // namespace

// The password is left out: it is read when an upload is about to happen, so that a run
// that uploads nothing never asks the keyring.
CaptureOptions StoredCaptureSettings::read()
{
    SettingsReader reader;
    CaptureOptions options = fromTexts([&reader](const SettingKey &key) -> std::optional<QString> {
        if (key.kind == SettingKind::ProtectedText)
            return std::nullopt;
        return reader.text(key);
    });
    options.caption.extras = CaptionSettings::read();
    options.archive = ArchiveSettings::read();
    options.publishing = PublishingSettings::read();
    return options;
}

QString StoredCaptureSettings::readPassword()
{
    const SettingKey *key = SettingsTable::find(QStringLiteral("Password"));
    return SettingsReader().text(*key).value_or(QString());
}

CaptureOptions StoredCaptureSettings::fromTexts(const TextSource &source)
{
    const Reader r(source);
    CaptureOptions v;
    v.caption = captionOptions(r);
    v.captionEnabled = r.checked("EnableCaption");
    v.imageFile = r.text("ImageFile").value_or(QString());
    v.htmlFile = r.text("HTMLfile").value_or(QString());
    v.iWidth = r.whole("iWidth").value_or(0);
    v.iHeight = r.whole("iHeight").value_or(0);
    v.enableFtp = r.notOff("EnableFTP");
    v.server = r.text("Server").value_or(QString());
    v.folder = r.text("Folder").value_or(QString());
    v.user = r.text("User").value_or(QString());
    v.password = r.text("Password").value_or(QString());
    v.intervalSeconds = r.whole("Interval").value_or(0);
    return v;
}

// The font list holds its designed entry and the installed families.
QString StoredCaptureSettings::listedFontName(const QString &name)
{
    if (name == DesignedControls::fontName())
        return name;
    const QStringList installed = QFontDatabase::families();
    if (installed.contains(name))
        return name;
    if (installed.contains(name, Qt::CaseInsensitive))
        return {}; // an installed face is chosen by its exact name only
    auto matchOf = [](const QString &family) { return QFontInfo(QFont(family)).family(); };
    const QString substitute = matchOf(name);
    const QString fallback = matchOf(QStringLiteral("\u0001no such family"));
    if (substitute == fallback || !installed.contains(substitute))
        return {};
    return substitute;
}
