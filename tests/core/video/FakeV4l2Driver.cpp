/*
 * Plays a V4L2 camera in memory, answering open, close, mmap, munmap, poll and ioctl from scripted
 * state. A client sets a format, requests buffers, maps and queues them and starts streaming; a
 * test pushes frames, and DQBUF copies the oldest frame into the oldest queued buffer. One mutex
 * guards the state the client and the test share, and a condition variable wakes a waiting poll.
 * The call log lets tests check what the client did and in which order. Unplugging makes calls
 * fail as for a device that has gone.
 */
#include "FakeV4l2Driver.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstring>

namespace {

// Each successful open returns this same number, so open descriptors are told apart only by their
// count in m_openFds.
constexpr int fakeFd = 42;
// Buffer 2 gets offset 2 * 16777216 = 33554432, and mmap divides by the spacing to find index 2
// again.
constexpr quint32 bufferSpacing = 1u << 24; // mmap offsets, one per buffer

// Fills in one control description. The struct starts zeroed and strncpy leaves the last byte
// alone, so the name stays terminated.
v4l2_query_ext_ctrl query(quint32 id, quint32 type, const char *name, qint64 min, qint64 max,
    quint64 step, qint64 def, quint32 flags = 0)
{
    v4l2_query_ext_ctrl q{};
    q.id = id;
    q.type = type;
    std::strncpy(q.name, name, sizeof q.name - 1);
    q.minimum = min;
    q.maximum = max;
    q.step = step;
    q.default_value = def;
    q.flags = flags;
    return q;
}

// Follows the system call convention of -1 with errno set. The ioctl handlers return the error
// number itself, and ioctl() passes it through here.
int fail(int error)
{
    errno = error;
    return -1;
}

} // namespace

FakeV4l2Driver::FakeV4l2Driver()
{
    // Both formats offer 320x240, but the other sizes differ, so a size has to be looked up within
    // its format.
    formats = {{V4L2_PIX_FMT_RGB24, "RGB3", {{160, 120}, {320, 240}, {640, 480}}},
        {V4L2_PIX_FMT_MJPEG, "Motion-JPEG", {{320, 240}, {1280, 720}}}};
    controls = {
        {query(V4L2_CID_USER_CLASS, V4L2_CTRL_TYPE_CTRL_CLASS, "User Controls", 0, 0, 0, 0), 0, {}},
        {query(V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", 0, 255, 5, 128), 128, {}},
        {query(V4L2_CID_AUTOGAIN, V4L2_CTRL_TYPE_BOOLEAN, "Gain, Automatic", 0, 1, 1, 1), 1, {}},
        {query(
             V4L2_CID_GAIN, V4L2_CTRL_TYPE_INTEGER, "Gain", 0, 100, 1, 10, V4L2_CTRL_FLAG_INACTIVE),
            10, {}},
        {query(V4L2_CID_POWER_LINE_FREQUENCY, V4L2_CTRL_TYPE_MENU, "Power Line Frequency", 0, 2, 1,
             1),
            1, {{0, "Disabled"}, {2, "60 Hz"}}}, // index 1 is a hole
        {query(V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CTRL_TYPE_INTEGER, "Exposure Time", 1, 5000, 1, 156,
             V4L2_CTRL_FLAG_READ_ONLY),
            156, {}},
        {query(V4L2_CID_PAN_RESET, V4L2_CTRL_TYPE_BUTTON, "Pan, Reset", 0, 0, 0, 0), 0, {}},
        {query(V4L2_CID_USER_BASE + 0x1100, V4L2_CTRL_TYPE_STRING, "Serial", 0, 32, 1, 0), 0, {}},
    };
    m_format.width = 640;
    m_format.height = 480;
    m_format.pixelformat = V4L2_PIX_FMT_MJPEG; // the camera's own format until we ask
    m_format.bytesperline = 0;
    m_format.sizeimage = 640 * 480;
}

// Frames may be pushed before streaming starts; they wait here until a buffer is queued. With
// errorFlag the buffer is later delivered marked as damaged.
void FakeV4l2Driver::pushFrame(const QByteArray &bytes, bool errorFlag)
{
    std::lock_guard lock(m_mutex);
    m_frames.push_back({bytes, errorFlag});
    m_changed.notify_all();
}

// Needs an RGB24 format to be set first, since it writes three bytes per pixel. format() and
// pushFrame() each take the lock themselves, so none is held while the picture is filled.
void FakeV4l2Driver::pushColour(QColor colour)
{
    const v4l2_pix_format f = format();
    QByteArray bytes(int(f.sizeimage), '\0');
    for (quint32 y = 0; y < f.height; ++y) {
        // Rows are bytesperline apart, not width * 3: at width 160 with 4 bytes of padding the
        // second row starts at byte 484. The padding stays zero.
        char *row = bytes.data() + y * f.bytesperline;
        for (quint32 x = 0; x < f.width; ++x) {
            row[3 * x] = char(colour.red());
            row[3 * x + 1] = char(colour.green());
            row[3 * x + 2] = char(colour.blue());
        }
    }
    pushFrame(bytes);
}

// Buffers and mappings are kept, so the client can still unmap and close after the loss. The
// notification ends a poll that is waiting.
void FakeV4l2Driver::unplug()
{
    std::lock_guard lock(m_mutex);
    m_present = false;
    m_changed.notify_all();
}

// Comes back as a device with no buffers, stream or waiting frames. The call log, the descriptor
// count and the format carry over.
void FakeV4l2Driver::replug()
{
    std::lock_guard lock(m_mutex);
    m_present = true;
    m_streaming = false;
    m_buffers.clear();
    m_mapped.clear();
    m_queued.clear();
    m_frames.clear();
}

QStringList FakeV4l2Driver::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

int FakeV4l2Driver::openDescriptors() const
{
    std::lock_guard lock(m_mutex);
    return m_openFds;
}

int FakeV4l2Driver::mappedBuffers() const
{
    std::lock_guard lock(m_mutex);
    return int(std::count(m_mapped.begin(), m_mapped.end(), true));
}

bool FakeV4l2Driver::streaming() const
{
    std::lock_guard lock(m_mutex);
    return m_streaming;
}

v4l2_pix_format FakeV4l2Driver::format() const
{
    std::lock_guard lock(m_mutex);
    return m_format;
}

int FakeV4l2Driver::open(const char *path, int)
{
    std::lock_guard lock(m_mutex);
    // Logged before the presence check, so failed attempts to reopen show up too.
    m_calls << QStringLiteral("open %1").arg(QString::fromLocal8Bit(path));
    if (!m_present)
        return fail(ENOENT);
    ++m_openFds;
    return fakeFd;
}

// Works on an unplugged device as well, since a client must be able to let go of its descriptor.
int FakeV4l2Driver::close(int fd)
{
    std::lock_guard lock(m_mutex);
    if (fd != fakeFd || m_openFds == 0)
        return fail(EBADF);
    --m_openFds;
    m_calls << QStringLiteral("close");
    return 0;
}

// Hands out the vector's own memory, so what DQBUF copies in is directly visible to the client.
// The length must equal the one QUERYBUF reported.
void *FakeV4l2Driver::mmap(std::size_t length, int, std::int64_t offset)
{
    std::lock_guard lock(m_mutex);
    const quint32 index = quint32(offset / bufferSpacing);
    if (!m_present || index >= m_buffers.size() || length != m_buffers[index].size()) {
        errno = m_present ? EINVAL : ENODEV;
        return MAP_FAILED;
    }
    m_mapped[index] = true;
    return m_buffers[index].data();
}

// Finds the buffer by its address and ignores the length. Unmapping the same buffer twice fails,
// because the flag is already cleared.
int FakeV4l2Driver::munmap(void *address, std::size_t)
{
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < m_buffers.size(); ++i) {
        if (m_buffers[i].data() == address && m_mapped[i]) {
            m_mapped[i] = false;
            return 0;
        }
    }
    return fail(EINVAL);
}

// Needs all three: a running stream, a waiting frame and a queued buffer. The caller must hold
// m_mutex.
bool FakeV4l2Driver::frameReady() const
{
    return m_streaming && !m_frames.empty() && !m_queued.empty();
}

int FakeV4l2Driver::poll(pollfd *fds, nfds_t, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // The wait releases the mutex, so another thread can push a frame or unplug meanwhile. The
    // condition is tested again at each wake-up, so a notification that brings no frame does not
    // end the wait.
    m_changed.wait_for(
        lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_present || frameReady(); });
    // Loss of the device outranks a waiting frame.
    fds->revents = !m_present ? POLLERR : frameReady() ? POLLIN : 0;
    return fds->revents ? 1 : 0;
}

int FakeV4l2Driver::ioctl(int fd, unsigned long request, void *arg)
{
    std::lock_guard lock(m_mutex);
    if (fd != fakeFd)
        return fail(EBADF);
    // Set to 2, it makes the next two calls fail with EINTR and lets the third through. An
    // interrupted request is neither carried out nor logged, so the client has to repeat it.
    if (interruptNextIoctls > 0) {
        --interruptNextIoctls;
        return fail(EINTR);
    }
    if (!m_present)
        return fail(ENODEV);
    const int error = handle(request, arg);
    return error ? fail(error) : 0;
}

// Runs with m_mutex held by ioctl() and returns 0 or a positive error number, so the handlers must
// not lock again.
int FakeV4l2Driver::handle(unsigned long request, void *arg)
{
    switch (request) {
    case VIDIOC_QUERYCAP:
        return queryCap(static_cast<v4l2_capability *>(arg));
    case VIDIOC_ENUM_FMT:
        return enumFormat(static_cast<v4l2_fmtdesc *>(arg));
    case VIDIOC_ENUM_FRAMESIZES:
        return enumSizes(static_cast<v4l2_frmsizeenum *>(arg));
    case VIDIOC_ENUM_FRAMEINTERVALS:
        return enumIntervals(static_cast<v4l2_frmivalenum *>(arg));
    case VIDIOC_G_FMT:
        static_cast<v4l2_format *>(arg)->fmt.pix = m_format;
        return 0;
    case VIDIOC_TRY_FMT:
        m_calls << QStringLiteral("TRY_FMT");
        return tryFormat(static_cast<v4l2_format *>(arg));
    case VIDIOC_S_FMT:
        return setFormat(static_cast<v4l2_format *>(arg));
    case VIDIOC_G_PARM:
    case VIDIOC_S_PARM: {
        auto *parm = static_cast<v4l2_streamparm *>(arg);
        // A request for 1/25 is answered and logged as 1/30; 1/15 is accepted as it is.
        const quint32 den = parm->parm.capture.timeperframe.denominator == 15 ? 15 : 30;
        if (request == VIDIOC_S_PARM)
            m_calls << QStringLiteral("S_PARM 1/%1").arg(den);
        parm->parm.capture.timeperframe = {1, request == VIDIOC_S_PARM ? den : 30};
        return 0;
    }
    case VIDIOC_REQBUFS:
        return requestBuffers(static_cast<v4l2_requestbuffers *>(arg));
    case VIDIOC_QUERYBUF:
        return queryBuffer(static_cast<v4l2_buffer *>(arg));
    case VIDIOC_QBUF:
        return queueBuffer(static_cast<v4l2_buffer *>(arg));
    case VIDIOC_DQBUF:
        return dequeueBuffer(static_cast<v4l2_buffer *>(arg));
    case VIDIOC_STREAMON:
    case VIDIOC_STREAMOFF:
        // Streaming needs buffers: STREAMON without them leaves the stream off and returns EINVAL.
        m_streaming = request == VIDIOC_STREAMON && !m_buffers.empty();
        if (!m_streaming)
            m_queued.clear(); // STREAMOFF hands every buffer back to us
        m_calls << (m_streaming ? QStringLiteral("STREAMON") : QStringLiteral("STREAMOFF"));
        m_changed.notify_all();
        return m_buffers.empty() ? EINVAL : 0;
    case VIDIOC_QUERY_EXT_CTRL:
        return queryControl(static_cast<v4l2_query_ext_ctrl *>(arg));
    case VIDIOC_QUERYMENU:
        return queryMenu(static_cast<v4l2_querymenu *>(arg));
    case VIDIOC_G_CTRL:
    case VIDIOC_S_CTRL:
        return control(static_cast<v4l2_control *>(arg), request == VIDIOC_S_CTRL);
    default:
        return ENOTTY;
    }
}

int FakeV4l2Driver::queryCap(v4l2_capability *caps) const
{
    *caps = {};
    std::strcpy(reinterpret_cast<char *>(caps->driver), "fake");
    std::strcpy(reinterpret_cast<char *>(caps->card), "Scripted Camera");
    std::strcpy(reinterpret_cast<char *>(caps->bus_info), "usb-0000:00:14.0-1");
    // The whole device can also output (e.g. a metadata node): only device_caps tells.
    caps->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_META_CAPTURE
        | V4L2_CAP_DEVICE_CAPS;
    caps->device_caps = captureNode ? V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING
                                    : V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
    return 0;
}

// Returns null for a format the camera lacks; tryFormat() then substitutes one, while the
// enumerations report EINVAL.
const FakeV4l2Driver::Format *FakeV4l2Driver::findFormat(quint32 fourcc) const
{
    for (const Format &format : formats) {
        if (format.fourcc == fourcc)
            return &format;
    }
    return nullptr;
}

// An index past the end gives EINVAL, which is how a client learns that the list is over.
int FakeV4l2Driver::enumFormat(v4l2_fmtdesc *desc) const
{
    if (desc->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || desc->index >= quint32(formats.size()))
        return EINVAL;
    const Format &format = formats[desc->index];
    desc->pixelformat = format.fourcc;
    std::strncpy(reinterpret_cast<char *>(desc->description), format.description,
        sizeof desc->description - 1);
    return 0;
}

int FakeV4l2Driver::enumSizes(v4l2_frmsizeenum *entry) const
{
    const Format *format = findFormat(entry->pixel_format);
    if (!format || entry->index >= quint32(format->sizes.size()))
        return EINVAL;
    entry->type = V4L2_FRMSIZE_TYPE_DISCRETE;
    entry->discrete = {quint32(format->sizes[entry->index].width()),
        quint32(format->sizes[entry->index].height())};
    return 0;
}

// Each listed size has two rates: index 0 is 1/30 s and index 1 is 1/15 s.
int FakeV4l2Driver::enumIntervals(v4l2_frmivalenum *entry) const
{
    const Format *format = findFormat(entry->pixel_format);
    if (!format || entry->index > 1
        || !format->sizes.contains(QSize(int(entry->width), int(entry->height))))
        return EINVAL;
    entry->type = V4L2_FRMIVAL_TYPE_DISCRETE;
    entry->discrete = {1, entry->index == 0 ? 30u : 15u};
    return 0;
}

// Rewrites the request into what the camera would deliver, without changing the driver's own
// format. Success therefore does not mean the wish was met: the client must read the result back.
int FakeV4l2Driver::tryFormat(v4l2_format *f) const
{
    v4l2_pix_format &pix = f->fmt.pix;
    const Format *format = findFormat(pix.pixelformat);
    if (!format)
        format = &formats.first(); // drivers substitute a format they have
    const QSize wanted(int(pix.width), int(pix.height));
    if (refuseUnlistedSizes && !format->sizes.contains(wanted))
        return EINVAL;
    QSize nearest = format->sizes.first();
    for (const QSize &size : format->sizes) {
        // The distance is the sum of both differences. For 600x400 in RGB24, 640x480 is 40 + 80 =
        // 120 away and 320x240 is 280 + 160 = 440, so 640x480 wins; in a tie the earlier size
        // stays.
        const auto distance = [&](QSize s) {
            return qAbs(s.width() - wanted.width()) + qAbs(s.height() - wanted.height());
        };
        if (distance(size) < distance(nearest))
            nearest = size;
    }
    pix.pixelformat = format->fourcc;
    pix.width = quint32(nearest.width());
    pix.height = quint32(nearest.height());
    pix.field = V4L2_FIELD_NONE;
    const bool rgb = format->fourcc == V4L2_PIX_FMT_RGB24;
    // Compressed data has no fixed row length, hence 0, and its sizeimage is the room set aside
    // for one picture: 921600 bytes at 1280x720.
    pix.bytesperline = rgb ? pix.width * 3 + quint32(rowPadding) : 0;
    pix.sizeimage = rgb ? pix.bytesperline * pix.height : pix.width * pix.height;
    return 0;
}

int FakeV4l2Driver::setFormat(v4l2_format *f)
{
    // Logs the size asked for, before any refusal or adjustment.
    m_calls << QStringLiteral("S_FMT %1x%2").arg(f->fmt.pix.width).arg(f->fmt.pix.height);
    // Existing buffers were sized for the old format, so the client must release them with a
    // REQBUFS of 0 first.
    if (!m_buffers.empty() || inUseElsewhere)
        return EBUSY;
    if (const int error = tryFormat(f))
        return error;
    m_format = f->fmt.pix;
    return 0;
}

int FakeV4l2Driver::requestBuffers(v4l2_requestbuffers *request)
{
    m_calls << QStringLiteral("REQBUFS %1").arg(request->count);
    if (request->memory != V4L2_MEMORY_MMAP)
        return EINVAL;
    // Replacing the buffers would free memory the client still has mapped, so everything must be
    // unmapped and the stream stopped first.
    if (std::count(m_mapped.begin(), m_mapped.end(), true) > 0 || m_streaming || inUseElsewhere)
        return EBUSY;
    // The client may get fewer buffers than it asked for and reads the real number from count. A
    // count of 0 releases them all.
    const quint32 count = std::min(request->count, maxBuffers);
    m_buffers.assign(count, std::vector<uchar>(m_format.sizeimage));
    m_mapped.assign(count, false);
    m_queued.clear();
    request->count = count;
    return 0;
}

// Supplies the length and offset that mmap() expects back.
int FakeV4l2Driver::queryBuffer(v4l2_buffer *buffer) const
{
    if (buffer->index >= m_buffers.size())
        return EINVAL;
    buffer->length = quint32(m_buffers[buffer->index].size());
    buffer->m.offset = buffer->index * bufferSpacing;
    return 0;
}

// A buffer already in the queue is refused, so one index cannot be filled for two frames at once.
// The wake-up matters when a frame was only waiting for a buffer.
int FakeV4l2Driver::queueBuffer(const v4l2_buffer *buffer)
{
    if (buffer->index >= m_buffers.size()
        || std::find(m_queued.begin(), m_queued.end(), buffer->index) != m_queued.end())
        return EINVAL;
    m_queued.push_back(buffer->index);
    m_changed.notify_all();
    return 0;
}

// Pairs the oldest queued buffer with the oldest frame. The buffer then belongs to the client
// until it is queued again.
int FakeV4l2Driver::dequeueBuffer(v4l2_buffer *buffer)
{
    if (!m_streaming)
        return EINVAL;
    if (!frameReady())
        return EAGAIN;
    const quint32 index = m_queued.front();
    m_queued.pop_front();
    const Frame frame = m_frames.front();
    m_frames.pop_front();
    std::vector<uchar> &memory = m_buffers[index];
    // A frame larger than the buffer is cut off. A shorter one leaves older bytes behind it, so
    // the client must go by bytesused.
    const std::size_t used = std::min(memory.size(), std::size_t(frame.bytes.size()));
    std::memcpy(memory.data(), frame.bytes.constData(), used);
    buffer->index = index;
    buffer->bytesused = quint32(used);
    buffer->flags = frame.errorFlag ? V4L2_BUF_FLAG_ERROR : 0;
    buffer->sequence = m_sequence++;
    return 0;
}

// With the NEXT_CTRL flag, takes the first entry in list order whose id is larger than the one
// given; without it, the id must match exactly.
int FakeV4l2Driver::queryControl(v4l2_query_ext_ctrl *query) const
{
    const bool next = query->id & V4L2_CTRL_FLAG_NEXT_CTRL;
    // The flags share the field with the id and have to be masked off before comparing.
    const quint32 id = query->id & ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
    for (const Control &control : controls) {
        if ((next && control.query.id > id) || (!next && control.query.id == id)) {
            *query = control.query;
            return 0;
        }
    }
    return EINVAL;
}

// A hole gives EINVAL just as the end does: for Power Line Frequency, index 1 fails but 2 is "60
// Hz". Clients must go on to the control's maximum.
int FakeV4l2Driver::queryMenu(v4l2_querymenu *entry) const
{
    for (const Control &control : controls) {
        if (control.query.id != entry->id)
            continue;
        const auto item = control.menu.find(entry->index);
        if (item == control.menu.end())
            return EINVAL;
        std::strncpy(reinterpret_cast<char *>(entry->name), item->second, sizeof entry->name - 1);
        return 0;
    }
    return EINVAL;
}

FakeV4l2Driver::Control *FakeV4l2Driver::findControl(quint32 id)
{
    for (Control &control : controls) {
        if (control.query.id == id)
            return &control;
    }
    return nullptr;
}

int FakeV4l2Driver::control(v4l2_control *c, bool set)
{
    Control *control = findControl(c->id);
    if (!control)
        return EINVAL;
    if (!set) {
        c->value = control->value;
        return 0;
    }
    m_calls << QStringLiteral("S_CTRL %1").arg(c->value);
    const v4l2_query_ext_ctrl &q = control->query;
    // Refused after logging, so a test can see the attempt.
    if (q.flags & V4L2_CTRL_FLAG_READ_ONLY)
        return EACCES;
    // Like drivers: clamp into range and round to the step.
    const qint64 clamped = std::clamp<qint64>(c->value, q.minimum, q.maximum);
    // Keeps the division below from dividing by zero for controls whose step is 0.
    const qint64 step = std::max<qint64>(1, qint64(q.step));
    // Steps count from the minimum. Brightness has step 5, so 127 becomes (127 + 2) / 5 * 5 = 125
    // and 128 becomes 130.
    control->value = qint32(q.minimum + (clamped - q.minimum + step / 2) / step * step);
    return 0;
}
