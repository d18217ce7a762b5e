#pragma once

#include "FileWriteResult.h"
#include "ImageFileWriter.h"
#include "StoredCaptureSettings.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QString>
#include <QStringList>

// One capture cycle without a window: compose the taken picture with its captions, save it
// as the JPEG file and rewrite the web page that shows it. Relative file names resolve
// against the working folder. Keep one run for repeated cycles: it reuses its encoder.
class CaptureRun
{
public:
    enum class Source {
        Device, // a frame from the video device
        NoVideo, // the built-in no-video picture stands in
    };

    struct Outcome
    {
        QStringList statusLines; // in the order they happened
        QString error; // the step that failed and why; empty when every step went through
        QImage picture; // the composed picture
        QString imagePath; // where the JPEG and the page are, absolute
        QString pagePath;

        bool ok() const { return error.isEmpty(); }
    };

    explicit CaptureRun(const QString &workingFolder, const QLocale &locale = QLocale::system());

    // The whole cycle; stops at the first step that fails, so no file refers to a picture
    // that was not written.
    Outcome run(const StoredCaptureSettings::Values &settings, QImage picture, Source source,
        const QDateTime &moment);

    // The picture on a canvas of the frame size, with the captions when they are enabled.
    // Pass the picture in by moving it: a picture shared with the caller is copied first.
    static QImage compose(
        QImage picture, const StoredCaptureSettings::Values &settings, const QString &dateTime);
    FileWriteResult saveJpeg(const QImage &composed, const StoredCaptureSettings::Values &settings);
    FileWriteResult savePage(const StoredCaptureSettings::Values &settings);

    // True when the picture can be drawn on as the canvas itself: opaque, of the frame size.
    static bool fitsCanvas(const QImage &picture, QSize canvasSize);

    QString dateTimeText(const QDateTime &moment) const;
    QString resolve(const QString &name) const;

    static QString capturedLine(Source source);
    static QString jpegSavedLine() { return QStringLiteral("Image saved to file."); }
    static QString pageSavedLine()
    {
        return QStringLiteral("Single image HTML file saved locally");
    }
    static constexpr int jpegQuality = 95;

private:
    QDir m_folder;
    QLocale m_locale;
    ImageFileWriter m_writer;
};
