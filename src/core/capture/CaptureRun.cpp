#include "CaptureRun.h"

#include "CaptionCompositor.h"
#include "DateTimeText.h"
#include "SingleImagePage.h"

CaptureRun::CaptureRun(const QString &workingFolder, const QLocale &locale)
    : m_folder(workingFolder)
    , m_locale(locale)
{ }

CaptureRun::Outcome CaptureRun::run(const StoredCaptureSettings::Values &settings, QImage picture,
    Source source, const QDateTime &moment)
{
    Outcome out;
    out.imagePath = resolve(settings.imageFile);
    out.pagePath = resolve(settings.htmlFile);
    out.picture = compose(std::move(picture), settings, dateTimeText(moment));
    out.statusLines << capturedLine(source);

    if (const FileWriteResult jpeg = saveJpeg(out.picture, settings); !jpeg.ok()) {
        out.error = jpeg.error;
        return out;
    }
    out.statusLines << jpegSavedLine();
    if (const FileWriteResult page = savePage(settings); !page.ok()) {
        out.error = page.error;
        return out;
    }
    out.statusLines << pageSavedLine();
    return out;
}

// A frame of the frame size is drawn on where it lies, in the device's own pixel format:
// the JPEG encoder takes that format as it is, and converting a full frame to another one
// would cost more than the captions themselves.
QImage CaptureRun::compose(
    QImage picture, const StoredCaptureSettings::Values &settings, const QString &dateTime)
{
    const QSize size(settings.iWidth, settings.iHeight);
    QImage out = fitsCanvas(picture, size)
        ? std::move(picture)
        : CaptionCompositor::canvas(std::move(picture), size, settings.caption.background);
    if (settings.captionEnabled)
        CaptionCompositor::drawCaptions(out, settings.caption, dateTime);
    return out;
}

bool CaptureRun::fitsCanvas(const QImage &picture, QSize canvasSize)
{
    const QImage::Format f = picture.format();
    return picture.size() == canvasSize
        && (f == QImage::Format_RGB888 || f == QImage::Format_RGB32);
}

FileWriteResult CaptureRun::saveJpeg(
    const QImage &composed, const StoredCaptureSettings::Values &settings)
{
    return m_writer.saveJpeg(composed, resolve(settings.imageFile), jpegQuality);
}

FileWriteResult CaptureRun::savePage(const StoredCaptureSettings::Values &settings)
{
    return SingleImagePage::write(resolve(settings.htmlFile),
        {settings.title, settings.imageFile, settings.iWidth, settings.iHeight});
}

QString CaptureRun::dateTimeText(const QDateTime &moment) const
{
    return DateTimeText::captionText(moment, m_locale);
}

// An empty name stays empty rather than naming the folder itself, so that writing it
// fails with a reason instead of replacing a folder.
QString CaptureRun::resolve(const QString &name) const
{
    if (name.isEmpty())
        return name;
    return QDir::cleanPath(m_folder.absoluteFilePath(name));
}

QString CaptureRun::capturedLine(Source source)
{
    return source == Source::NoVideo ? QStringLiteral("No video. Default image applied")
                                     : QStringLiteral("Image captured");
}
