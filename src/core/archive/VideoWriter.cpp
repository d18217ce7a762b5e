#include "VideoWriter.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace {

QString reason(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return QString::fromUtf8(text);
}

const char *encoderName(const QString &format)
{
    return format == QLatin1String("webm") ? "libvpx-vp9" : "libx264";
}

// x264 runs one and a half frame threads a core. On two or three cores that leaves them
// idle about a tenth of the time, while a frame waits for rows of the one it refers to;
// six threads keep them busy, for the same picture quality in a file under 1 % larger.
// Eight would make it 7 % larger. Larger machines get x264's own count.
int encoderThreads(const QString &format)
{
    const int cores = av_cpu_count();
    return format != QLatin1String("webm") && cores >= 2 && cores < 4 ? 6 : 0;
}

// The quality settings, the encoder's own options.
void tune(AVCodecContext *codec, const QString &format)
{
    if (format == QLatin1String("webm")) {
        av_opt_set(codec->priv_data, "deadline", "good", 0);
        av_opt_set_int(codec->priv_data, "cpu-used", 4, 0);
        av_opt_set_int(codec->priv_data, "row-mt", 1, 0);
        av_opt_set_int(codec->priv_data, "crf", 32, 0);
        codec->bit_rate = 0;
    } else {
        av_opt_set(codec->priv_data, "preset", "medium", 0);
        av_opt_set_double(codec->priv_data, "crf", 23, 0);
    }
}

} // namespace

VideoWriter::~VideoWriter()
{
    close();
}

QString VideoWriter::open(const QString &path, const QString &format, QSize size, int fps)
{
    // The encoders' statistics would land on the terminal or in cron's mail; errors come
    // back as values.
    av_log_set_level(AV_LOG_ERROR);
    const char *muxer = format == QLatin1String("webm") ? "webm" : "mp4";
    const QByteArray file = QFile::encodeName(path);
    int error = avformat_alloc_output_context2(&m_format, nullptr, muxer, file.constData());
    if (error < 0)
        return reason(error);
    if (const QString problem = openEncoder(format, size, fps); !problem.isEmpty())
        return problem;
    if ((error = avio_open(&m_format->pb, file.constData(), AVIO_FLAG_WRITE)) < 0)
        return QStringLiteral("Cannot write %1: %2").arg(path, reason(error));
    if ((error = avformat_write_header(m_format, nullptr)) < 0)
        return reason(error);
    m_headerWritten = true;
    if (!(m_packet = av_packet_alloc()))
        return reason(AVERROR(ENOMEM));
    return {};
}

QString VideoWriter::openEncoder(const QString &format, QSize size, int fps)
{
    const AVCodec *encoder = avcodec_find_encoder_by_name(encoderName(format));
    if (!encoder)
        return QStringLiteral("This FFmpeg has no %1 encoder").arg(encoderName(format));
    m_stream = avformat_new_stream(m_format, nullptr);
    m_codec = avcodec_alloc_context3(encoder);
    m_codec->width = size.width();
    m_codec->height = size.height();
    m_codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // Said in the stream, as the ffmpeg command says it, so that players need not guess:
    // limited range, and the BT.601 colours JPEG pictures are made with.
    m_codec->color_range = AVCOL_RANGE_MPEG;
    m_codec->colorspace = AVCOL_SPC_BT470BG;
    m_codec->time_base = AVRational{1, fps};
    m_codec->framerate = AVRational{fps, 1};
    m_codec->thread_count = encoderThreads(format); // 0: as many as the machine has
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    tune(m_codec, format);
    if (const int error = avcodec_open2(m_codec, encoder, nullptr); error < 0)
        return QStringLiteral("Cannot start the %1 encoder: %2")
            .arg(encoderName(format), reason(error));
    m_stream->time_base = m_codec->time_base;
    m_stream->avg_frame_rate = m_codec->framerate;
    const int error = avcodec_parameters_from_context(m_stream->codecpar, m_codec);
    return error < 0 ? reason(error) : QString();
}

QString VideoWriter::write(AVFrame *frame)
{
    frame->pts = m_next++;
    return send(frame);
}

QString VideoWriter::send(AVFrame *frame)
{
    int error = avcodec_send_frame(m_codec, frame);
    while (error >= 0) {
        error = avcodec_receive_packet(m_codec, m_packet);
        if (error == AVERROR(EAGAIN) || error == AVERROR_EOF)
            return {};
        if (error < 0)
            break;
        av_packet_rescale_ts(m_packet, m_codec->time_base, m_stream->time_base);
        m_packet->stream_index = m_stream->index;
        error = av_interleaved_write_frame(m_format, m_packet);
    }
    return reason(error);
}

QString VideoWriter::finish()
{
    if (const QString problem = send(nullptr); !problem.isEmpty())
        return problem;
    if (const int error = av_write_trailer(m_format); error < 0)
        return reason(error);
    m_headerWritten = false;
    const int error = avio_closep(&m_format->pb);
    return error < 0 ? reason(error) : QString();
}

void VideoWriter::close()
{
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    if (m_format) {
        if (m_format->pb)
            avio_closep(&m_format->pb);
        avformat_free_context(m_format);
        m_format = nullptr;
    }
}
