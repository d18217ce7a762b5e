/*
 * Maps the driver's capture buffers into memory and cycles them on a thread: poll, dequeue,
 * decode, requeue. start() requests, maps and queues the buffers, switches the stream on and only
 * then launches the thread; stop() takes this down in reverse. While the thread runs, it shares
 * with readers the newest frame and the lost flag, both under the mutex, and a condition variable
 * wakes waiters when either changes. The atomic stop flag is the way to end it from outside.
 */
#include "V4l2Stream.h"

#include "FrameDecoder.h"

#include <linux/videodev2.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>

namespace {

v4l2_buffer mmapBuffer(quint32 index = 0)
{
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = index;
    return buffer;
}

} // namespace

V4l2Stream::V4l2Stream(KernelSeam &seam, int fd, const FrameLayout &layout)
    : m_seam(seam)
    , m_fd(fd)
    , m_io(seam, fd)
    , m_layout(layout)
{ }

V4l2Stream::~V4l2Stream()
{
    stop();
}

VideoStatus V4l2Stream::start(int bufferCount)
{
    VideoStatus status = prepareBuffers(bufferCount);
    if (status)
        status = queueAll();
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (status && V4L2_IOCTL(m_io, VIDIOC_STREAMON, &type))
        status = VideoStatus::failure(V4l2Ioctl::describe("VIDIOC_STREAMON", errno));
    if (!status) {
        // releaseBuffers() may issue an ioctl of its own, which would overwrite errno.
        const int error = errno; // the caller tells a vanished or busy device by it
        releaseBuffers();
        errno = error;
        return status;
    }
    m_streamOn = true;
    // Cleared before the thread exists; otherwise a start after an earlier stop() would have run()
    // leave at once.
    m_stopping = false;
    m_thread = std::thread(&V4l2Stream::run, this);
    return status;
}

VideoStatus V4l2Stream::prepareBuffers(int count)
{
    v4l2_requestbuffers request{};
    request.count = quint32(count);
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (V4L2_IOCTL(m_io, VIDIOC_REQBUFS, &request))
        return VideoStatus::failure(V4l2Ioctl::describe("VIDIOC_REQBUFS", errno));
    // The driver has written back how many buffers it granted, which may differ from the number
    // asked for. The list is sized before the minimum is checked, so that releaseBuffers() also
    // returns a grant that is too small. Entries not mapped yet keep a null start and are skipped
    // when unmapping.
    m_buffers.resize(request.count);
    if (request.count < minimumBuffers)
        return VideoStatus::failure(
            QStringLiteral("The driver granted only %1 capture buffers").arg(request.count));
    for (quint32 i = 0; i < request.count; ++i) {
        if (VideoStatus status = mapBuffer(i); !status)
            return status;
    }
    return VideoStatus::success();
}

VideoStatus V4l2Stream::mapBuffer(quint32 index)
{
    v4l2_buffer buffer = mmapBuffer(index);
    if (V4L2_IOCTL(m_io, VIDIOC_QUERYBUF, &buffer))
        return VideoStatus::failure(V4l2Ioctl::describe("VIDIOC_QUERYBUF", errno));
    void *start = m_seam.mmap(buffer.length, m_fd, buffer.m.offset);
    if (start == MAP_FAILED)
        return VideoStatus::failure(V4l2Ioctl::describe("mmap", errno));
    m_buffers[index] = {start, buffer.length};
    return VideoStatus::success();
}

VideoStatus V4l2Stream::queueAll()
{
    for (quint32 i = 0; i < m_buffers.size(); ++i) {
        v4l2_buffer buffer = mmapBuffer(i);
        if (V4L2_IOCTL(m_io, VIDIOC_QBUF, &buffer))
            return VideoStatus::failure(V4l2Ioctl::describe("VIDIOC_QBUF", errno));
    }
    return VideoStatus::success();
}

void V4l2Stream::stop()
{
    // Calling this again is harmless: there is then no thread to join, no stream to switch off and
    // no buffer to release. It must not be called from the capture thread, which would be joining
    // itself.
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_streamOn) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        V4L2_IOCTL(m_io, VIDIOC_STREAMOFF, &type); // a vanished device cannot refuse much
        m_streamOn = false;
    }
    releaseBuffers();
}

void V4l2Stream::releaseBuffers()
{
    // Unmapping comes before the request for 0 buffers, because a driver may refuse to free
    // buffers that are still mapped.
    for (const Buffer &buffer : m_buffers) {
        if (buffer.start)
            m_seam.munmap(buffer.start, buffer.length);
    }
    if (m_buffers.empty())
        return;
    m_buffers.clear();
    v4l2_requestbuffers none{};
    none.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    none.memory = V4L2_MEMORY_MMAP;
    V4L2_IOCTL(m_io, VIDIOC_REQBUFS, &none); // frees the driver's side; may fail when unplugged
}

void V4l2Stream::run()
{
    while (!m_stopping) {
        // A timeout just goes round to look at m_stopping again. A failure ends the thread for
        // good with the stream marked lost; the buffers stay mapped until stop().
        const int ready = waitReadable();
        if (ready < 0 || (ready > 0 && !captureOne())) {
            markLost();
            return;
        }
    }
}

// 1 when a buffer may be ready, 0 on timeout or interruption, -1 when polling failed.
int V4l2Stream::waitReadable()
{
    pollfd entry{m_fd, POLLIN, 0};
    const int result = m_seam.poll(&entry, 1, pollTimeoutMs);
    if (result < 0)
        return errno == EINTR ? 0 : -1;
    // An error or hang-up on the descriptor also counts as ready; the dequeue that follows then
    // finds out what is wrong.
    return result > 0 ? 1 : 0;
}

// False when the stream cannot go on.
bool V4l2Stream::captureOne()
{
    v4l2_buffer buffer = mmapBuffer();
    if (const int error = V4L2_IOCTL(m_io, VIDIOC_DQBUF, &buffer))
        return error == EAGAIN; // nothing ready after all, or libv4l2 dropped a bad frame
    // A buffer the driver flags as damaged carries no usable picture, but goes back all the same.
    if (!(buffer.flags & V4L2_BUF_FLAG_ERROR) && buffer.index < m_buffers.size())
        deliver(buffer);
    // A buffer that cannot be requeued ends the stream as well.
    return V4L2_IOCTL(m_io, VIDIOC_QBUF, &buffer) == 0;
}

void V4l2Stream::deliver(const v4l2_buffer &buffer)
{
    const Buffer &mapped = m_buffers[buffer.index];
    // Some drivers leave bytesused at 0 for a full buffer.
    const std::size_t used
        = buffer.bytesused ? std::min<std::size_t>(buffer.bytesused, mapped.length) : mapped.length;
    // Decoding runs before the lock is taken, so readers are not held up by it.
    std::optional<QImage> image
        = FrameDecoder::decode(static_cast<const uchar *>(mapped.start), used, m_layout);
    if (!image)
        return; // e.g. the broken first frames of MJPEG cameras
    {
        std::lock_guard lock(m_mutex);
        m_newest = {std::move(*image), m_newest.sequence + 1};
    }
    m_frameArrived.notify_all();
}

void V4l2Stream::markLost()
{
    {
        // Setting the flag under the mutex keeps a waiter from missing it between testing its
        // condition and going to sleep.
        std::lock_guard lock(m_mutex);
        m_lost = true;
    }
    m_frameArrived.notify_all();
}

VideoFrame V4l2Stream::take()
{
    std::lock_guard lock(m_mutex);
    VideoFrame frame = m_newest;
    // Only the picture goes. The sequence stays, so the next frame continues the count and
    // waitForFrame() still compares correctly.
    m_newest.image = QImage();
    return frame;
}

VideoFrame V4l2Stream::newest() const
{
    std::lock_guard lock(m_mutex);
    return m_newest;
}

bool V4l2Stream::waitForFrame(quint64 sequence, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // The condition is tested before sleeping, so a newer frame that is already there returns at
    // once. A loss wins over a newer frame: the result is then false.
    m_frameArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
        [&] { return m_lost || m_newest.sequence > sequence; });
    return !m_lost && m_newest.sequence > sequence;
}

bool V4l2Stream::isLost() const
{
    std::lock_guard lock(m_mutex);
    return m_lost;
}
