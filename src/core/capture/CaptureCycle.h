#pragma once

#include "CaptureOptions.h"
#include "ImageFileWriter.h"
#include "archive/PictureArchive.h"
#include "files/FileWriteResult.h"
#include "publish/UploadRequest.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

class CameraSession;

// The steps of one capture cycle that the window and the headless command share: take the
// picture (or the no-video picture), draw the captions, write the JPEG and the web page
// that shows it, and keep the picture in the archive. What follows, the upload, is described by
// uploadRequest(). Relative file names resolve against the working folder. Keep one cycle for
// repeated captures: it reuses its encoder.
class CaptureCycle
{
public:
    struct Outcome
    {
        QStringList statusLines; // in the order they happened
        QString error; // the step that failed and why; empty when every step went through
        QImage picture; // the composed picture, also when a file could not be written
        bool noVideo = true; // the built-in no-video picture stood in for a frame
        QString grabProblem; // why the camera gave no frame, when it was asked for one
        bool jpegWritten = false;
        QString imagePath; // where the JPEG and the page are, absolute
        QString pagePath;
        QString archiveError; // the picture was published but not archived, and why

        bool ok() const { return error.isEmpty(); }
    };

    explicit CaptureCycle(const QString &workingFolder, const QLocale &locale = QLocale::system());

    // The whole cycle up to the upload; stops at the first file that cannot be written, so
    // no page refers to a picture that was not saved.
    Outcome run(const CaptureOptions &options, CameraSession &camera, const QDateTime &moment);
    // The same with a picture already taken.
    Outcome run(
        const CaptureOptions &options, QImage picture, bool noVideo, const QDateTime &moment);

    // What to send after a cycle that wrote its files; nullopt when uploads are off.
    std::optional<UploadRequest> uploadRequest(const CaptureOptions &options) const;

    // Removes what an earlier run killed while writing the picture or the page left beside
    // them (AtomicFile::removeStaleTemporaries). Returns the files removed.
    QStringList removeLeftovers(const CaptureOptions &options) const;

    // The picture on a canvas of the frame size, with the captions when they are enabled.
    // Pass the picture in by moving it: a picture shared with the caller is copied first.
    static QImage compose(QImage picture, const CaptureOptions &options, const QString &dateTime);
    // True when the picture can be drawn on as the canvas itself: opaque, of the frame size.
    static bool fitsCanvas(const QImage &picture, QSize canvasSize);

    // The caption's date and time in the user's pattern (CaptionDateTime), the locale's form
    // when there is none.
    QString dateTimeText(const QDateTime &moment, const QString &pattern = {}) const;
    QString resolve(const QString &name) const;

    static QString capturedLine(bool noVideo);
    static QString jpegSavedLine() { return QStringLiteral("Image saved to file."); }
    static QString pageSavedLine()
    {
        return QStringLiteral("Single image HTML file saved locally");
    }
    static QString archivedLine(const QString &path)
    {
        return QStringLiteral("Image archived as ") + path;
    }
    static constexpr int jpegQuality = 95;

    PictureArchive &archive() { return m_archive; }

private:
    FileWriteResult saveJpeg(const QImage &composed, const CaptureOptions &options);
    FileWriteResult savePage(const CaptureOptions &options);
    void archivePicture(const CaptureOptions &options, const QDateTime &moment, Outcome &out);

    QDir m_folder;
    QLocale m_locale;
    ImageFileWriter m_writer;
    PictureArchive m_archive;
};
