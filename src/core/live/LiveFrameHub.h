#pragma once

#include <QByteArray>
#include <QImage>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Where the live picture meets its viewers. Each frame is encoded once, only while someone
// watches and at most at the chosen rate, and the same bytes go to every viewer; a viewer
// takes the newest frame whenever it is ready for one, and skips those it was too slow for,
// so it never holds more than one frame. Thread-safe: frames come from the camera's side,
// viewers are served on the server's thread.
class LiveFrameHub
{
public:
    using Clock = std::chrono::steady_clock;
    using Encoder = std::function<QByteArray(const QImage &)>;
    using Bytes = std::shared_ptr<const QByteArray>;

    struct Frame
    {
        quint64 sequence = 0;
        Bytes jpeg; // null: no frame newer than the one asked after, yet
        bool ended = false; // the streams were ended (a new key): the viewer must go
    };

    LiveFrameHub(Encoder encoder, int framesPerSecond);

    // A frame from the camera; encoded when a viewer waits and the rate allows. True when it
    // was encoded.
    bool offer(const QImage &frame, Clock::time_point now = Clock::now());
    // The newest frame as a picture of its own, encoded now if the last one is stale.
    Bytes snapshot(Clock::time_point now = Clock::now());

    bool addViewer(int most); // false when `most` are watching already
    void removeViewer();
    int viewers() const;

    // The newest frame after `after`, for a viewer that joined in `generation`. With none yet,
    // `park` is called at once and `wake` kept, to be called once from the thread that brings
    // the next frame (or ends the streams): never before `park` has returned.
    Frame next(quint64 after, quint64 generation, const std::function<void()> &park,
        std::function<void()> wake);
    quint64 generation() const;
    // Every open stream ends at its next frame; later viewers join the new generation.
    void endStreams();

private:
    std::vector<std::function<void()>> takeWaiters();

    Encoder m_encoder;
    const Clock::duration m_period;
    mutable std::mutex m_mutex;
    QImage m_newest; // as the camera gave it
    Clock::time_point m_newestAt;
    Bytes m_encoded;
    quint64 m_sequence = 0;
    Clock::time_point m_encodedAt;
    Clock::time_point m_nextDue;
    bool m_everEncoded = false;
    int m_viewers = 0;
    quint64 m_generation = 1;
    std::vector<std::function<void()>> m_waiters;
};
