#include "NetworkStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdarg>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// What the camera's answers may make FFmpeg open: the network only. A playlist or a
// description from a hostile server could otherwise name a file on this computer.
constexpr char NetworkProtocols[] = "rtsp,rtsps,http,https,tcp,tls,udp,rtp,srtp,crypto,httpproxy";

AVDictionary *settingsFor(const NetworkAddress &address, bool overUdp)
{
    AVDictionary *settings = nullptr;
    av_dict_set(&settings, "protocol_whitelist", NetworkProtocols, 0);
    if (address.isRtsp())
        av_dict_set(&settings, "rtsp_transport", overUdp ? "udp" : "tcp", 0);
    return settings;
}

bool isStill(const AVInputFormat *format)
{
    const char *name = format ? format->name : "";
    return std::strstr(name, "_pipe") || std::strcmp(name, "image2") == 0;
}

} // namespace

NetworkStream::NetworkStream(NetworkAddress address, Options options, const std::atomic_bool *abort)
    : m_address(std::move(address))
    , m_options(options)
    , m_abort(abort)
    , m_deadline(Clock::now() + options.openLimit)
{
    // A damaged stream makes the decoder complain of every slice; the user gets one line of
    // ours instead.
    av_log_set_callback([](void *, int, const char *, va_list) {});
}

NetworkStream::~NetworkStream()
{
    avformat_close_input(&m_format);
    avcodec_free_context(&m_decoder);
    av_packet_free(&m_keptPacket);
    av_frame_free(&m_newest);
    sws_freeContext(m_scaler);
}

void NetworkStream::stop()
{
    m_stop = true;
    m_changed.notify_all();
}

// FFmpeg asks this while it waits on the network: the open and the reading are bounded by
// the deadline, and a stop (closing, SIGTERM) ends either within a poll or two.
int NetworkStream::interrupted(void *self)
{
    auto *stream = static_cast<NetworkStream *>(self);
    return stream->m_stop || (stream->m_abort && *stream->m_abort)
        || Clock::now() > stream->m_deadline.load();
}

void NetworkStream::run()
{
    if (!open())
        return;
    m_opened = true;
    m_changed.notify_all();
    while (readOne()) { }
}

bool NetworkStream::open()
{
    if (const int result = openInput(); result < 0) {
        const QString type = result == AVERROR_INVALIDDATA ? servedType() : QString();
        end(type.isEmpty() ? described(result)
                           : QStringLiteral("the camera sent %1, not video").arg(type));
        return false;
    }
    const AVCodec *codec = nullptr;
    m_streamIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (m_streamIndex < 0 || !codec) {
        end(m_streamIndex == AVERROR_DECODER_NOT_FOUND
                ? QStringLiteral("the camera's video is in a form this program cannot decode")
                : QStringLiteral("the stream has no video"));
        return false;
    }
    m_snapshots = isStill(m_format->iformat);
    return openDecoder(codec);
}

// What an HTTP server answered with, when it was not pictures (a login page, an error page):
// asked once more, as FFmpeg's reader does not keep it once the stream could not be read.
QString NetworkStream::servedType()
{
    if (m_address.isRtsp())
        return {};
    m_deadline = Clock::now() + m_options.openLimit;
    const AVIOInterruptCB interrupt{&NetworkStream::interrupted, this};
    AVIOContext *io = nullptr;
    AVDictionary *settings = settingsFor(m_address, false);
    const int opened = avio_open2(
        &io, m_address.forLibrary().constData(), AVIO_FLAG_READ, &interrupt, &settings);
    av_dict_free(&settings);
    if (opened < 0)
        return {};
    uint8_t *type = nullptr;
    QString text;
    if (av_opt_get(io, "mime_type", AV_OPT_SEARCH_CHILDREN, &type) >= 0 && type)
        text = QString::fromUtf8(reinterpret_cast<const char *>(type)).section(';', 0, 0);
    av_free(type);
    avio_closep(&io);
    return text;
}

int NetworkStream::openInput()
{
    m_deadline = Clock::now() + m_options.openLimit;
    m_format = avformat_alloc_context();
    m_format->interrupt_callback = {&NetworkStream::interrupted, this};
    AVDictionary *settings = settingsFor(m_address, m_options.rtspOverUdp);
    int result
        = avformat_open_input(&m_format, m_address.forLibrary().constData(), nullptr, &settings);
    av_dict_free(&settings);
    if (result >= 0)
        result = avformat_find_stream_info(m_format, nullptr);
    return result;
}

bool NetworkStream::openDecoder(const AVCodec *codec)
{
    std::lock_guard lock(m_mutex);
    m_decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(m_decoder, m_format->streams[m_streamIndex]->codecpar);
    const AVCodecDescriptor *descriptor = avcodec_descriptor_get(codec->id);
    m_wholePictures = descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY);
    if (const int result = avcodec_open2(m_decoder, codec, nullptr); result < 0) {
        m_problem = described(result);
        m_ended = true;
        return false;
    }
    m_description = {QSize(m_decoder->width, m_decoder->height),
        QString::fromLatin1(avcodec_get_name(codec->id)).toUpper()};
    m_keptPacket = av_packet_alloc();
    m_newest = av_frame_alloc();
    m_received = av_frame_alloc();
    return true;
}

bool NetworkStream::readOne()
{
    AVPacket *packet = av_packet_alloc();
    m_deadline = Clock::now() + m_options.stallLimit;
    const int result = av_read_frame(m_format, packet);
    if (result >= 0 && packet->stream_index == m_streamIndex) {
        if (m_wholePictures)
            keepPacket(packet);
        else
            decodePacket(packet);
    }
    av_packet_free(&packet);
    if (result == AVERROR_EOF && m_snapshots)
        return nextSnapshot();
    if (result < 0)
        end(result == AVERROR_EOF ? QStringLiteral("the stream ended") : described(result));
    return result >= 0;
}

// A still per request: asked for again after a short pause, for as long as the camera is open.
bool NetworkStream::nextSnapshot()
{
    avformat_close_input(&m_format);
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, m_options.snapshotPause, [this] { return m_stop.load(); });
    }
    if (const int result = openInput(); result < 0) {
        end(described(result));
        return false;
    }
    return true;
}

void NetworkStream::keepPacket(AVPacket *packet)
{
    std::lock_guard lock(m_mutex);
    av_packet_unref(m_keptPacket);
    av_packet_move_ref(m_keptPacket, packet);
    ++m_sequence;
    m_changed.notify_all();
}

// A packet the decoder refuses (a damaged stream) is skipped: the next key frame mends it.
void NetworkStream::decodePacket(AVPacket *packet)
{
    const bool refused = avcodec_send_packet(m_decoder, packet) < 0;
    {
        std::lock_guard lock(m_mutex);
        m_undecodable = refused;
    }
    while (!refused && avcodec_receive_frame(m_decoder, m_received) == 0) {
        std::lock_guard lock(m_mutex);
        av_frame_unref(m_newest);
        av_frame_move_ref(m_newest, m_received);
        m_decodedSequence = ++m_sequence;
        m_changed.notify_all();
    }
}

// Under the lock: the kept packet of a stream of whole pictures, decoded once it is wanted.
bool NetworkStream::decodeKept()
{
    m_decodedSequence = m_sequence;
    av_frame_unref(m_newest);
    if (avcodec_send_packet(m_decoder, m_keptPacket) < 0)
        return false;
    return avcodec_receive_frame(m_decoder, m_newest) == 0;
}

QImage NetworkStream::picture(QSize size, quint64 *sequence)
{
    std::lock_guard lock(m_mutex);
    if (m_wholePictures && m_decodedSequence != m_sequence && m_keptPacket->size > 0)
        m_undecodable = !decodeKept();
    *sequence = m_decodedSequence;
    if (!m_newest || !m_newest->data[0] || m_newest->width <= 0 || m_newest->height <= 0)
        return {};
    // A camera may change its size mid-stream (its settings changed): the scaler follows.
    m_description.size = QSize(m_newest->width, m_newest->height);
    const QSize target = size.isEmpty() ? m_description.size : size;
    m_scaler = sws_getCachedContext(m_scaler, m_newest->width, m_newest->height,
        AVPixelFormat(m_newest->format), target.width(), target.height(), AV_PIX_FMT_RGB32,
        SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return {};
    QImage image(target, QImage::Format_RGB32);
    uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(m_scaler, m_newest->data, m_newest->linesize, 0, m_newest->height, planes, strides);
    return image;
}

// In short steps: the abort flag is raised by a signal handler, which cannot wake anyone.
bool NetworkStream::waitForPicture(quint64 sequence, std::chrono::milliseconds timeout)
{
    const auto until = Clock::now() + timeout;
    std::unique_lock lock(m_mutex);
    const auto done
        = [&] { return m_sequence > sequence || m_ended || m_stop || (m_abort && *m_abort); };
    while (!done() && Clock::now() < until)
        m_changed.wait_until(lock, std::min(until, Clock::now() + std::chrono::milliseconds(100)));
    return m_sequence > sequence;
}

quint64 NetworkStream::sequence() const
{
    std::lock_guard lock(m_mutex);
    return m_sequence;
}

QString NetworkStream::problem() const
{
    std::lock_guard lock(m_mutex);
    if (m_problem.isEmpty() && m_undecodable)
        return QStringLiteral("the camera sent pictures this program cannot decode");
    return m_problem;
}

NetworkStream::Description NetworkStream::description() const
{
    std::lock_guard lock(m_mutex);
    return m_description;
}

void NetworkStream::end(const QString &problem)
{
    std::lock_guard lock(m_mutex);
    if (m_problem.isEmpty())
        m_problem = problem;
    m_ended = true;
    m_changed.notify_all();
}

// What went wrong, in the user's terms; FFmpeg's own words where there are none better.
QString NetworkStream::described(int error) const
{
    // Cut off by the deadline, whatever the protocol made of it (RTSP calls it bad data).
    if (Clock::now() > m_deadline.load() && !m_stop && !(m_abort && *m_abort)) {
        return m_opened ? QStringLiteral("no picture from the camera for %1 s")
                              .arg(m_options.stallLimit.count() / 1000)
                        : QStringLiteral("the camera did not answer within %1 s")
                              .arg(m_options.openLimit.count() / 1000);
    }
    switch (error) {
    case AVERROR_EXIT:
        return QStringLiteral("stopped");
    case AVERROR_HTTP_UNAUTHORIZED:
        return QStringLiteral("the camera refused the user name or password");
    case AVERROR_HTTP_FORBIDDEN:
        return QStringLiteral("the camera refused access (403 Forbidden)");
    case AVERROR_HTTP_NOT_FOUND:
        return QStringLiteral("the camera has no stream at that address (404 Not Found)");
    case AVERROR(ECONNREFUSED):
        return QStringLiteral("nothing answers at that address and port");
    case AVERROR_INVALIDDATA:
        return QStringLiteral("the camera sent something that is not video");
    default:
        break;
    }
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return QString::fromUtf8(text);
}
