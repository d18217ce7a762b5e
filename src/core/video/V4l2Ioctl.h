#pragma once

#include "KernelSeam.h"

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcV4l2)

// Calls an ioctl by name so that a trace (QT_LOGGING_RULES="vuestrel.video.v4l2.debug=true")
// reads like the driver conversation, and repeats a call that a signal interrupted.
// Use through V4L2_IOCTL(io, VIDIOC_..., &arg), which supplies the name.
class V4l2Ioctl
{
public:
    V4l2Ioctl(KernelSeam &seam, int fd)
        : m_seam(seam)
        , m_fd(fd)
    { }

    // 0 on success; on failure the errno value (never 0), also left in errno.
    int call(unsigned long request, const char *name, void *arg) const;
    static QString describe(const char *name, int error);

private:
    KernelSeam &m_seam;
    int m_fd;
};

#define V4L2_IOCTL(io, request, arg) (io).call(request, #request, arg)
