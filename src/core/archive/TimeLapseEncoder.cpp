#include "TimeLapseEncoder.h"

#include "LimitedRange.h"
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

// The picture's part of the frame, from JPEG's levels to video's.
void toLimitedRange(QRect box, AVFrame *frame)
{
    LimitedRange::luma(frame->data[0] + std::ptrdiff_t(box.y()) * frame->linesize[0] + box.x(),
        frame->linesize[0], box.width(), box.height());
    for (int i = 1; i < 3; ++i) {
        LimitedRange::chroma(
            frame->data[i] + std::ptrdiff_t(box.y() / 2) * frame->linesize[i] + box.x() / 2,
            frame->linesize[i], box.width() / 2, box.height() / 2);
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
        const QByteArray jpeg = readFile(request.pictures.at(i));
        if (jpeg.isEmpty() || !m_decoder.readHeader(jpeg)) {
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
            if (!fillFrame(jpeg, writer.frame())) {
                ++result.skipped;
            } else {
                if ((result.error = writer.write()).size())
                    return result;
                ++result.frames;
            }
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

// A picture of the video's size and layout is decoded straight into the frame; any other
// goes through the scaler.
bool TimeLapseEncoder::fillFrame(const QByteArray &jpeg, AVFrame *frame)
{
    const JpegFrameDecoder::Planes &p = m_decoder.planes();
    QRect box(QPoint(0, 0), m_size);
    if (p.subsampling == TJSAMP_420 && QSize(p.width, p.height) == m_size) {
        if (!m_decoder.decodeInto(jpeg, {frame->data[0], frame->data[1], frame->data[2]},
                {frame->linesize[0], frame->linesize[1], frame->linesize[2]}))
            return false;
    } else {
        if (!m_decoder.decode(jpeg))
            return false;
        box = letterbox(QSize(p.width, p.height), m_size);
        if (box.size() != m_size)
            paintBlack(frame);
        scale(box, frame);
    }
    toLimitedRange(box, frame);
    return true;
}

// The scaler keeps the levels as they are; toLimitedRange() converts them afterwards, the
// same for both ways into the frame. The scaler would convert a grey picture's levels
// itself, so grey goes in as colour planes with neutral colour, like any other picture.
void TimeLapseEncoder::scale(QRect box, AVFrame *frame)
{
    const JpegFrameDecoder::Planes &p = m_decoder.planes();
    std::array<const uint8_t *, 3> src = p.data;
    std::array<int, 3> strides = p.strides;
    if (p.gray()) {
        m_neutral.assign(std::size_t(p.width) * p.height, 128);
        src = {p.data[0], m_neutral.data(), m_neutral.data()};
        strides = {p.strides[0], p.width, p.width};
    }
    m_scaler = sws_getCachedContext(m_scaler, p.width, p.height,
        p.gray() ? AV_PIX_FMT_YUV444P : planarFormat(p.subsampling), box.width(), box.height(),
        AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    uint8_t *dst[3];
    for (int i = 0; i < 3; ++i) {
        const int x = i ? box.x() / 2 : box.x();
        const int y = i ? box.y() / 2 : box.y();
        dst[i] = frame->data[i] + std::ptrdiff_t(y) * frame->linesize[i] + x;
    }
    sws_scale(m_scaler, src.data(), strides.data(), 0, p.height, dst, frame->linesize);
}
