#include "TimeLapseFrames.h"

#include "LimitedRange.h"

#include <QFile>

#include <turbojpeg.h>

#include <cstring>
#include <new>
#include <system_error>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

AVPixelFormat planarFormat(int subsampling)
{
    switch (subsampling) {
    case TJSAMP_444:
    case TJSAMP_GRAY: // given colour planes of its own, see scale()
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

bool withinBounds(const JpegFrameDecoder::Planes &p)
{
    return p.width <= TimeLapseFrames::maxSide && p.height <= TimeLapseFrames::maxSide
        && qint64(p.width) * p.height <= TimeLapseFrames::maxPixels;
}

} // namespace

TimeLapseFrames::TimeLapseFrames(const QStringList &pictures, int ahead, Reader read)
    : m_pictures(pictures)
    , m_ahead(std::max(1, ahead))
    , m_read(read ? std::move(read) : Reader(readFile))
    , m_thread([this] { run(); })
{ }

TimeLapseFrames::~TimeLapseFrames()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
    for (AVFrame *frame : m_all)
        av_frame_free(&frame);
    sws_freeContext(m_scaler);
}

TimeLapseFrames::Next TimeLapseFrames::next()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_ready.empty() || m_failed; });
    if (m_ready.empty())
        return {nullptr, true, true};
    const Next next = m_ready.front();
    if (!next.end)
        m_ready.pop_front();
    lock.unlock();
    m_changed.notify_all();
    return next;
}

void TimeLapseFrames::giveBack(AVFrame *frame)
{
    {
        const std::lock_guard lock(m_mutex);
        m_free.push_back(frame);
    }
    m_changed.notify_all();
}

// Nothing thrown here may leave the thread: it would end the whole program, the window
// included. Running out of memory ends the run instead, as a failure the encoder reports.
void TimeLapseFrames::run()
{
    try {
        decodeAll();
    } catch (const std::bad_alloc &) {
        fail();
    } catch (const std::system_error &) {
        fail();
    }
}

void TimeLapseFrames::decodeAll()
{
    for (const QString &path : m_pictures) {
        AVFrame *frame = nullptr;
        if (stopping())
            return;
        if (!decodeNext(path, frame)) {
            fail(); // unless stopped, when nobody waits for it
            return;
        }
        hand({frame});
    }
    hand({nullptr, true});
}

// Said by a flag rather than a queued entry: queueing could need the memory that ran out.
void TimeLapseFrames::fail()
{
    {
        const std::lock_guard lock(m_mutex);
        m_failed = true;
    }
    m_changed.notify_all();
}

// False when told to stop, or without memory for a frame. The header alone decides
// whether a picture is decoded at all.
bool TimeLapseFrames::decodeNext(const QString &path, AVFrame *&frame)
{
    const QByteArray jpeg = m_read(path);
    if (jpeg.isEmpty() || !m_decoder.readHeader(jpeg) || !withinBounds(m_decoder.planes()))
        return true;
    if (m_size.isEmpty()) {
        const JpegFrameDecoder::Planes &p = m_decoder.planes();
        m_size = QSize(std::max(2, p.width & ~1), std::max(2, p.height & ~1));
    }
    if (!(frame = freeFrame()))
        return false;
    if (!fill(jpeg, frame)) {
        giveBack(frame);
        frame = nullptr;
    }
    return true;
}

// A frame nobody uses, made while fewer than `ahead` exist; null when told to stop or
// without memory.
AVFrame *TimeLapseFrames::freeFrame()
{
    std::unique_lock lock(m_mutex);
    if (m_stop)
        return nullptr;
    if (m_free.empty() && int(m_all.size()) < m_ahead) {
        AVFrame *frame = av_frame_alloc();
        if (!frame)
            return nullptr;
        m_all.push_back(frame);
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = m_size.width();
        frame->height = m_size.height();
        return av_frame_get_buffer(frame, 0) < 0 ? nullptr : frame;
    }
    m_changed.wait(lock, [this] { return m_stop || !m_free.empty(); });
    if (m_stop)
        return nullptr;
    AVFrame *frame = m_free.back();
    m_free.pop_back();
    // An encoder may still hold the buffers; then the frame gets fresh ones.
    return av_frame_make_writable(frame) < 0 ? nullptr : frame;
}

bool TimeLapseFrames::stopping()
{
    const std::lock_guard lock(m_mutex);
    return m_stop;
}

void TimeLapseFrames::hand(Next next)
{
    {
        const std::lock_guard lock(m_mutex);
        m_ready.push_back(next);
    }
    m_changed.notify_all();
}

// A picture of the frame's size and layout is decoded straight into the frame; any other
// goes through the scaler.
bool TimeLapseFrames::fill(const QByteArray &jpeg, AVFrame *frame)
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
void TimeLapseFrames::scale(QRect box, AVFrame *frame)
{
    const JpegFrameDecoder::Planes &p = m_decoder.planes();
    std::array<const uint8_t *, 3> src = p.data;
    std::array<int, 3> strides = p.strides;
    if (p.gray()) {
        m_neutral.assign(std::size_t(p.width) * p.height, 128);
        src = {p.data[0], m_neutral.data(), m_neutral.data()};
        strides = {p.strides[0], p.width, p.width};
    }
    // Without accurate rounding the scaler's fast paths make most samples a level brighter.
    m_scaler = sws_getCachedContext(m_scaler, p.width, p.height, planarFormat(p.subsampling),
        box.width(), box.height(), AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr,
        nullptr, nullptr);
    uint8_t *dst[3];
    for (int i = 0; i < 3; ++i) {
        const int x = i ? box.x() / 2 : box.x();
        const int y = i ? box.y() / 2 : box.y();
        dst[i] = frame->data[i] + std::ptrdiff_t(y) * frame->linesize[i] + x;
    }
    sws_scale(m_scaler, src.data(), strides.data(), 0, p.height, dst, frame->linesize);
}
