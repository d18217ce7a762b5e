/*
 * Sends an ioctl through the seam until no signal interrupts it, traces the outcome under its
 * name, and returns the errno value, or 0 on success.
 */
#include "V4l2Ioctl.h"

#include <cerrno>
#include <cstring>

Q_LOGGING_CATEGORY(lcV4l2, "vuestrel.video.v4l2", QtWarningMsg)

int V4l2Ioctl::call(unsigned long request, const char *name, void *arg) const
{
    int result;
    do {
        result = m_seam.ioctl(m_fd, request, arg);
    } while (result < 0 && errno == EINTR);
    // A failure that left errno at 0 becomes EIO, so 0 can only mean success.
    const int error = result < 0 ? (errno ? errno : EIO) : 0;
    qCDebug(lcV4l2).nospace() << "fd " << m_fd << ' ' << name << " -> "
                              << (error ? strerror(error) : "ok");
    // Logging may have changed errno; callers still read it after this returns.
    errno = error;
    return error;
}

QString V4l2Ioctl::describe(const char *name, int error)
{
    return QStringLiteral("%1 failed: %2 (%3)")
        .arg(QLatin1String(name), QString::fromLocal8Bit(strerror(error)))
        .arg(error);
}
