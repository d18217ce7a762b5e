#pragma once

#include "JpegFrameDecoder.h"

#include <QRect>
#include <QSize>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct AVFrame;
struct SwsContext;

// Turns a time-lapse's pictures into video frames on a thread of its own, a few pictures
// ahead of the encoder, so that reading and decoding overlap the encoding instead of
// holding it up. The first readable picture sets the frames' size; pictures of another
// size are scaled to fit and letterboxed. Frames are 4:2:0 YUV in the limited range
// video players expect. A picture whose header claims more than maxSide or maxPixels is
// skipped before anything is allocated for it: a JPEG header can claim 65535×65535 in a
// file of a few hundred bytes, and the memory a run takes must not be a picture's choice.
class TimeLapseFrames
{
public:
    // Beyond 4K UHD and a 12-megapixel still, and as wide as H.264 reaches.
    static constexpr int maxSide = 8192;
    static constexpr qint64 maxPixels = 4096LL * 3072;
    // Reads a picture's bytes; replaceable in tests to fail as a full memory would.
    using Reader = std::function<QByteArray(const QString &path)>;

    struct Next
    {
        AVFrame *frame = nullptr; // null: the picture was damaged, unreadable or too large
        bool end = false; // every picture has been handed out, or decoding failed
        bool failed = false; // no memory for the frames
    };

    // ahead: how many frames may wait decoded (at least 1).
    explicit TimeLapseFrames(const QStringList &pictures, int ahead = 3, Reader read = {});
    ~TimeLapseFrames(); // stops decoding; the frames handed out are gone with it
    TimeLapseFrames(const TimeLapseFrames &) = delete;
    TimeLapseFrames &operator=(const TimeLapseFrames &) = delete;

    // The next picture, in order, waiting for it to be decoded. A frame stays the
    // caller's until it is given back.
    Next next();
    void giveBack(AVFrame *frame);
    // The frames' size: even sides, known once the first frame was handed out.
    QSize size() const { return m_size; }

private:
    void run();
    void decodeAll();
    void fail();
    bool decodeNext(const QString &path, AVFrame *&frame);
    AVFrame *freeFrame();
    bool stopping();
    void hand(Next next);
    bool fill(const QByteArray &jpeg, AVFrame *frame);
    void scale(QRect box, AVFrame *frame);

    const QStringList m_pictures;
    const int m_ahead;
    const Reader m_read;
    JpegFrameDecoder m_decoder;
    SwsContext *m_scaler = nullptr;
    std::vector<unsigned char> m_neutral; // the colour planes of a grey picture
    QSize m_size;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Next> m_ready;
    std::vector<AVFrame *> m_free;
    std::vector<AVFrame *> m_all;
    bool m_stop = false;
    bool m_failed = false;
    std::thread m_thread; // last: starts once everything above exists
};
