#pragma once

#include "FrameLayout.h"
#include "KernelSeam.h"
#include "V4l2Ioctl.h"
#include "VideoFrame.h"
#include "VideoStatus.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

struct v4l2_buffer;

// Memory-mapped streaming on an open capture node: a thread dequeues each filled buffer,
// turns it into a picture, hands the buffer straight back to the driver and keeps only
// the newest picture, so a slow reader never makes anything pile up. stop() (and the
// destructor) ends the thread before the buffers are unmapped.
class V4l2Stream
{
public:
    static constexpr int minimumBuffers = 2;
    static constexpr int pollTimeoutMs = 100; // how soon the thread notices stop()

    V4l2Stream(KernelSeam &seam, int fd, const FrameLayout &layout);
    ~V4l2Stream();
    V4l2Stream(const V4l2Stream &) = delete;
    V4l2Stream &operator=(const V4l2Stream &) = delete;

    VideoStatus start(int bufferCount);
    void stop();

    VideoFrame newest() const;
    // The newest frame, handed over: until the next one arrives, newest() has its sequence
    // but no picture.
    VideoFrame take();
    bool waitForFrame(quint64 sequence, int timeoutMs);
    // The driver ended the stream (device unplugged or a fault that only reopening cures).
    bool isLost() const;
    int bufferCount() const { return int(m_buffers.size()); }

private:
    struct Buffer
    {
        void *start = nullptr;
        std::size_t length = 0;
    };

    VideoStatus prepareBuffers(int count);
    VideoStatus mapBuffer(quint32 index);
    VideoStatus queueAll();
    void releaseBuffers();
    void run();
    int waitReadable();
    bool captureOne();
    void deliver(const v4l2_buffer &buffer);
    void markLost();

    KernelSeam &m_seam;
    int m_fd;
    V4l2Ioctl m_io;
    FrameLayout m_layout;
    std::vector<Buffer> m_buffers;
    bool m_streamOn = false;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_frameArrived;
    VideoFrame m_newest; // guarded by m_mutex
    bool m_lost = false; // guarded by m_mutex
};
