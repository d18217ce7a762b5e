#pragma once

#include "NetworkAddress.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// One connection to a network camera, read by FFmpeg on the caller's thread (the camera's
// own thread): run() opens the stream and reads it until it ends, fails, stalls or is
// stopped. Pictures are only made when asked for: every packet of a stream whose frames
// depend on each other (H.264, H.265) is decoded, but only the newest frame is ever scaled;
// a stream of whole pictures (MJPEG) keeps only its newest packet and decodes that one when
// it is asked for. Nothing piles up.
class NetworkStream
{
public:
    struct Options
    {
        bool rtspOverUdp = false;
        std::chrono::milliseconds openLimit{10'000}; // to connect and learn the stream
        std::chrono::milliseconds stallLimit{10'000}; // without a packet, the stream is lost
        std::chrono::milliseconds snapshotPause{200}; // between two requests for a still
    };

    struct Description
    {
        QSize size;
        QString codec;
    };

    NetworkStream(NetworkAddress address, Options options, const std::atomic_bool *abort);
    ~NetworkStream();
    NetworkStream(const NetworkStream &) = delete;
    NetworkStream &operator=(const NetworkStream &) = delete;

    // Reads until the stream ends or stop() is called; the reason it ended is problem().
    void run();
    void stop(); // from any thread: run() returns soon after

    bool opened() const { return m_opened; }
    bool ended() const { return m_ended; }
    QString problem() const; // empty while it runs; for the user, never with the password
    Description description() const;

    quint64 sequence() const; // of the newest picture the camera sent, 0 before the first
    // The newest picture at `size` (the stream's own when empty); its sequence in `*sequence`.
    QImage picture(QSize size, quint64 *sequence);
    // Until a picture newer than `sequence` is there, the stream ends, or the time is up.
    bool waitForPicture(quint64 sequence, std::chrono::milliseconds timeout);

private:
    bool open();
    int openInput();
    QString servedType();
    bool openDecoder(const struct AVCodec *codec);
    bool readOne();
    bool nextSnapshot();
    void keepPacket(AVPacket *packet);
    void decodePacket(AVPacket *packet);
    bool decodeKept();
    void end(const QString &problem);
    QString described(int error) const;
    static int interrupted(void *self);

    NetworkAddress m_address;
    Options m_options;
    const std::atomic_bool *m_abort;
    std::atomic_bool m_stop = false;
    std::atomic<std::chrono::steady_clock::time_point> m_deadline;
    std::atomic_bool m_opened = false;
    std::atomic_bool m_ended = false;
    bool m_snapshots = false; // a still per request, asked for again at each end

    AVFormatContext *m_format = nullptr;
    int m_streamIndex = -1;
    AVFrame *m_received = nullptr; // the camera thread's; handed over as m_newest

    mutable std::mutex m_mutex; // what follows, shared with the threads that ask for pictures
    std::condition_variable m_changed;
    QString m_problem;
    Description m_description;
    AVCodecContext *m_decoder = nullptr;
    bool m_wholePictures = false; // MJPEG: decoded when asked for
    bool m_undecodable = false; // the newest packet would not decode
    AVPacket *m_keptPacket = nullptr;
    AVFrame *m_newest = nullptr;
    quint64 m_sequence = 0;
    quint64 m_decodedSequence = 0; // of the picture in m_newest
    SwsContext *m_scaler = nullptr;
};
