#include "TimeLapseEncoder.h"

#include "VideoWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>

#include <turbojpeg.h>

#include <cstring>
#include <unistd.h>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

AVPixelFormat planarFormat(int subsampling)
{
    switch (subsampling) {
    case TJSAMP_444:
        return AV_PIX_FMT_YUV444P;
    case TJSAMP_422:
        return AV_PIX_FMT_YUV422P;
    case TJSAMP_440:
        return AV_PIX_FMT_YUV440P;
    case TJSAMP_411:
        return AV_PIX_FMT_YUV411P;
    case TJSAMP_GRAY:
        return AV_PIX_FMT_GRAY8;
    default:
        return AV_PIX_FMT_YUV420P;
    }
}

// The largest size of the picture's shape that fits the frame, with even sides and
// offsets so that the chroma planes line up.
QRect letterbox(QSize picture, QSize frame)
{
    const QSize fitted = picture.scaled(frame, Qt::KeepAspectRatio);
    const int w = std::max(2, fitted.width() & ~1);
    const int h = std::max(2, fitted.height() & ~1);
    return QRect(((frame.width() - w) / 2) & ~1, ((frame.height() - h) / 2) & ~1, w, h);
}

void paintBlack(AVFrame *frame)
{
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane ? (frame->height + 1) / 2 : frame->height;
        std::memset(
            frame->data[plane], plane ? 128 : 16, std::size_t(frame->linesize[plane]) * rows);
    }
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TimeLapseEncoder::~TimeLapseEncoder()
{
    sws_freeContext(m_scaler);
}

QString TimeLapseEncoder::temporaryPath(const QString &output)
{
    const QFileInfo out(output);
    return out.dir().filePath(
        QStringLiteral(".%1.%2.part").arg(out.fileName()).arg(qint64(::getpid())));
}

TimeLapseEncoder::Result TimeLapseEncoder::encode(
    const Request &request, const std::atomic<bool> &cancel, const ProgressReport &progress)
{
    const QString temporary = temporaryPath(request.output);
    Result result = run(request, temporary, cancel, progress);
    if (result.ok() && !QFile::rename(temporary, request.output)) {
        QFile::remove(request.output); // rename does not replace an older video
        if (!QFile::rename(temporary, request.output))
            result.error = QStringLiteral("Cannot write %1").arg(request.output);
    }
    if (!result.ok())
        QFile::remove(temporary);
    result.error.replace(temporary, request.output); // the name the user knows
    return result;
}

TimeLapseEncoder::Result TimeLapseEncoder::run(const Request &request, const QString &temporary,
    const std::atomic<bool> &cancel, const ProgressReport &progress)
{
    Result result;
    VideoWriter writer;
    bool opened = false;
    const qint64 total = request.pictures.size();
    for (qint64 i = 0; i < total; ++i) {
        if (cancel.load()) {
            result.cancelled = true;
            return result;
        }
        if (!decodeFile(request.pictures.at(i))) {
            ++result.skipped;
        } else {
            if (!opened) {
                const JpegFrameDecoder::Planes &p = m_decoder.planes();
                m_size = QSize(std::max(2, p.width & ~1), std::max(2, p.height & ~1));
                if ((result.error = writer.open(temporary, request.format, m_size, request.fps))
                        .size())
                    return result;
                opened = true;
            }
            fillFrame(writer.frame());
            if ((result.error = writer.write()).size())
                return result;
            ++result.frames;
        }
        if (progress)
            progress({i + 1, total});
    }
    if (!opened)
        result.error = QStringLiteral("None of the %1 pictures could be read").arg(total);
    else
        result.error = writer.finish();
    return result;
}

bool TimeLapseEncoder::decodeFile(const QString &path)
{
    const QByteArray bytes = readFile(path);
    return !bytes.isEmpty() && m_decoder.decode(bytes);
}

// JPEG keeps the full range of levels; video players expect the limited one.
void TimeLapseEncoder::fillFrame(AVFrame *frame)
{
    const JpegFrameDecoder::Planes &p = m_decoder.planes();
    const QRect box = letterbox(QSize(p.width, p.height), m_size);
    if (box.size() != m_size)
        paintBlack(frame);
    m_scaler = sws_getCachedContext(m_scaler, p.width, p.height, planarFormat(p.subsampling),
        box.width(), box.height(), AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    const int *coefficients = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(m_scaler, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
    uint8_t *dst[3];
    for (int i = 0; i < 3; ++i) {
        const int x = i ? box.x() / 2 : box.x();
        const int y = i ? box.y() / 2 : box.y();
        dst[i] = frame->data[i] + std::ptrdiff_t(y) * frame->linesize[i] + x;
    }
    sws_scale(m_scaler, p.data.data(), p.strides.data(), 0, p.height, dst, frame->linesize);
}
