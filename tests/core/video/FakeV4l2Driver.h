#pragma once

#include "video/KernelSeam.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSize>
#include <QStringList>

#include <linux/videodev2.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

// A scripted V4L2 capture driver behind the kernel seam. It is as strict as real drivers
// where our code could go wrong: S_FMT and REQBUFS(0) fail with EBUSY while buffers are
// allocated or mapped, sizes snap to the nearest one offered, rows are padded, and after
// unplug() every call fails with ENODEV. Frames are delivered only when the test pushes them.
class FakeV4l2Driver : public KernelSeam
{
public:
    struct Format
    {
        quint32 fourcc;
        const char *description;
        QList<QSize> sizes;
    };
    struct Control
    {
        v4l2_query_ext_ctrl query;
        qint32 value;
        std::map<quint32, const char *> menu;
    };

    FakeV4l2Driver();

    // Script, before or while the device is in use.
    QList<Format> formats;
    QList<Control> controls;
    bool refuseUnlistedSizes = false; // S_FMT fails with EINVAL instead of snapping
    bool captureNode = true;
    quint32 maxBuffers = 4;
    int rowPadding = 8; // bytes added to every row
    int interruptNextIoctls = 0; // so many ioctls fail with EINTR first
    // Another process streams from the device: it may be opened and asked, but S_FMT and
    // REQBUFS fail with EBUSY, as they do for a second user of a real camera.
    bool inUseElsewhere = false;

    void pushFrame(const QByteArray &bytes, bool errorFlag = false);
    void pushColour(QColor colour); // a frame in the current format, filled with one colour
    void unplug();
    void replug();

    // What happened.
    QStringList calls() const;
    int openDescriptors() const;
    int mappedBuffers() const;
    bool streaming() const;
    v4l2_pix_format format() const;

    int open(const char *path, int flags) override;
    int close(int fd) override;
    int ioctl(int fd, unsigned long request, void *arg) override;
    void *mmap(std::size_t length, int fd, std::int64_t offset) override;
    int munmap(void *address, std::size_t length) override;
    int poll(pollfd *fds, nfds_t count, int timeoutMs) override;

private:
    struct Frame
    {
        QByteArray bytes;
        bool errorFlag;
    };

    int handle(unsigned long request, void *arg);
    int queryCap(v4l2_capability *caps) const;
    int enumFormat(v4l2_fmtdesc *desc) const;
    int enumSizes(v4l2_frmsizeenum *entry) const;
    int enumIntervals(v4l2_frmivalenum *entry) const;
    int tryFormat(v4l2_format *format) const;
    int setFormat(v4l2_format *format);
    int requestBuffers(v4l2_requestbuffers *request);
    int queryBuffer(v4l2_buffer *buffer) const;
    int queueBuffer(const v4l2_buffer *buffer);
    int dequeueBuffer(v4l2_buffer *buffer);
    int queryControl(v4l2_query_ext_ctrl *query) const;
    int queryMenu(v4l2_querymenu *entry) const;
    int control(v4l2_control *control, bool set);
    const Format *findFormat(quint32 fourcc) const;
    Control *findControl(quint32 id);
    bool frameReady() const;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_present = true;
    int m_openFds = 0;
    QStringList m_calls;
    v4l2_pix_format m_format{};
    std::vector<std::vector<uchar>> m_buffers;
    std::vector<bool> m_mapped;
    std::deque<quint32> m_queued;
    std::deque<Frame> m_frames;
    bool m_streaming = false;
    quint32 m_sequence = 0;
};
