#pragma once

#include "CaptionOptions.h"
#include "settings/SettingsTable.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What one capture needs from the stored settings, converted the way the window loads
// them into its controls: a value that cannot be read, converted or taken by its control
// leaves the control as it was designed (check boxes off, no list selection, the design
// colours of the swatches, empty boxes, a frame size of 0). Reads, never writes.
class StoredCaptureSettings
{
public:
    struct Values
    {
        CaptionOptions caption; // caption.title is the title as well
        bool captionEnabled = false;
        QString imageFile; // as typed: the page refers to it so
        QString htmlFile;
        QString title;
        qint32 iWidth = 0;
        qint32 iHeight = 0;
        bool enableFtp = false;
        QString server;
        QString folder;
        QString user;
        QString password;
    };

    // The text stored under a key, its default when absent, or nullopt when what is
    // stored there cannot be read as text.
    using TextSource = std::function<std::optional<QString>(const SettingKey &key)>;

    // From the settings file, and the keyring for the password.
    static Values read();
    static Values fromTexts(const TextSource &source);
    static std::optional<QString> storedText(const SettingKey &key);

    // The numbers offered by the font size and frame width lists, in list order.
    static const QList<int> &fontSizes();
    static const QList<int> &frameSizes();

    // The name when the font list would hold it in exactly this letter case, else empty.
    static QString listedFontName(const QString &name);

    // The background of the canvas, and the design colours of the three swatches.
    static QColor canvasBackground();
    static QColor designTextColor();
    static QColor designSwatchColor();
};
