#pragma once

#include <QSize>
#include <QString>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

// Writes frames into a video file through FFmpeg's libraries: H.264 (x264, preset
// "medium", CRF 23, as the ffmpeg command gives by default) in MP4, or VP9 (libvpx,
// constant quality) in WebM. Frames are 4:2:0 YUV in the limited range every player
// expects. The encoder runs its own threads.
class VideoWriter
{
public:
    VideoWriter() = default;
    ~VideoWriter();
    VideoWriter(const VideoWriter &) = delete;
    VideoWriter &operator=(const VideoWriter &) = delete;

    // format: "mp4" or "webm"; size: even width and height. Returns why it could not.
    QString open(const QString &path, const QString &format, QSize size, int fps);
    bool isOpen() const { return m_format != nullptr; }
    // The next frame: 4:2:0 of the size given to open(). The encoder copies what it keeps,
    // so the frame is the caller's again once write() returns.
    QString write(AVFrame *frame);
    // Flushes the encoder and completes the file.
    QString finish();

private:
    QString openEncoder(const QString &format, QSize size, int fps);
    QString send(AVFrame *frame);
    void close();

    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_codec = nullptr;
    AVStream *m_stream = nullptr;
    AVPacket *m_packet = nullptr;
    long long m_next = 0; // presentation time of the next frame, in frames
    bool m_headerWritten = false;
};
