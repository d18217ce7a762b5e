#include "CaptureCycle.h"

#include "CaptionCompositor.h"
#include "CaptionDateTime.h"
#include "SingleImagePage.h"
#include "files/AtomicFile.h"
#include "video/CameraSession.h"

#include <algorithm>

CaptureCycle::CaptureCycle(const QString &workingFolder, const QLocale &locale)
    : m_folder(workingFolder)
    , m_locale(locale)
{ }

CaptureCycle::Outcome CaptureCycle::run(
    const CaptureOptions &options, CameraSession &camera, const QDateTime &moment)
{
    CameraSession::Picture taken = camera.take();
    Outcome out = run(options, std::move(taken.image), taken.noVideo, moment);
    out.grabProblem = taken.problem;
    return out;
}

CaptureCycle::Outcome CaptureCycle::run(
    const CaptureOptions &options, QImage picture, bool noVideo, const QDateTime &moment)
{
    Outcome out;
    out.noVideo = noVideo;
    out.imagePath = resolve(options.imageFile);
    out.pagePath = resolve(options.htmlFile);
    out.picture = compose(
        std::move(picture), options, dateTimeText(moment, options.caption.extras.dateTimeFormat));
    out.statusLines << capturedLine(noVideo);

    if (const FileWriteResult jpeg = saveJpeg(out.picture, options); !jpeg.ok()) {
        out.error = jpeg.error;
        return out;
    }
    out.jpegWritten = true;
    out.statusLines << jpegSavedLine();
    archivePicture(options, moment, out);
    if (const FileWriteResult page = savePage(options); !page.ok()) {
        out.error = page.error;
        return out;
    }
    out.statusLines << pageSavedLine();
    return out;
}

// Only the picture is sent; the page stays on the local disk. The server knows the picture
// by the name as typed, the local file is the one this cycle wrote.
std::optional<UploadRequest> CaptureCycle::uploadRequest(const CaptureOptions &options) const
{
    if (!options.enableFtp)
        return std::nullopt;
    return UploadRequest{.hostName = options.server,
        .userName = options.user,
        .userPassword = options.password,
        .remoteDirectory = options.folder,
        .localFile = resolve(options.imageFile),
        .remoteFile = options.imageFile,
        .cacheSeconds = std::max(options.intervalSeconds, 0),
        .publicRead = options.publishing.publicRead};
}

QStringList CaptureCycle::removeLeftovers(const CaptureOptions &options) const
{
    QStringList removed;
    for (const QString &name : {options.imageFile, options.htmlFile}) {
        if (!name.isEmpty() && !name.contains(QChar(u'\0')))
            removed << AtomicFile::removeStaleTemporaries(resolve(name));
    }
    return removed;
}

// A frame of the frame size is drawn on where it lies, in the device's own pixel format:
// the JPEG encoder takes that format as it is, and converting a full frame to another one
// would cost more than the captions themselves.
QImage CaptureCycle::compose(QImage picture, const CaptureOptions &options, const QString &dateTime)
{
    const QSize size(options.iWidth, options.iHeight);
    QImage out = fitsCanvas(picture, size)
        ? std::move(picture)
        : CaptionCompositor::canvas(std::move(picture), size, options.caption.background);
    if (options.captionEnabled)
        CaptionCompositor::drawCaptions(out, options.caption, dateTime);
    return out;
}

bool CaptureCycle::fitsCanvas(const QImage &picture, QSize canvasSize)
{
    const QImage::Format f = picture.format();
    return picture.size() == canvasSize
        && (f == QImage::Format_RGB888 || f == QImage::Format_RGB32);
}

// An empty name has no file to name in the reason, and "Cannot write : ..." helps nobody.
FileWriteResult CaptureCycle::saveJpeg(const QImage &composed, const CaptureOptions &options)
{
    if (options.imageFile.isEmpty())
        return {QStringLiteral("No image file name is set")};
    return m_writer.saveJpeg(composed, resolve(options.imageFile), jpegQuality);
}

FileWriteResult CaptureCycle::savePage(const CaptureOptions &options)
{
    if (options.htmlFile.isEmpty())
        return {QStringLiteral("No web page file name is set")};
    return SingleImagePage::write(resolve(options.htmlFile),
        {options.caption.title, options.imageFile, options.iWidth, options.iHeight});
}

// The archive is a keepsake, not part of what is published: when it fails, the picture,
// the page and the upload still go ahead, and the reason is kept apart for one status line.
void CaptureCycle::archivePicture(
    const CaptureOptions &options, const QDateTime &moment, Outcome &out)
{
    if (!options.archive.enabled)
        return;
    const PictureArchive::Result kept = m_archive.keep(out.imagePath, options.archive, moment);
    if (!kept.path.isEmpty())
        out.statusLines << archivedLine(kept.path);
    out.archiveError = kept.error;
}

QString CaptureCycle::dateTimeText(const QDateTime &moment, const QString &pattern) const
{
    return CaptionDateTime::text(moment, m_locale, pattern);
}

// An empty name stays empty rather than naming the folder itself, so that writing it
// fails with a reason instead of replacing a folder.
QString CaptureCycle::resolve(const QString &name) const
{
    if (name.isEmpty())
        return name;
    return QDir::cleanPath(m_folder.absoluteFilePath(name));
}

QString CaptureCycle::capturedLine(bool noVideo)
{
    return noVideo ? QStringLiteral("No video. Default image applied")
                   : QStringLiteral("Image captured");
}
