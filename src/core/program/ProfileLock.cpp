#include "ProfileLock.h"

#include "Profile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString holderOf(int descriptor)
{
    char text[256] = {};
    const ssize_t got = ::pread(descriptor, text, sizeof text - 1, 0);
    const QStringList parts = QString::fromLocal8Bit(text, got > 0 ? got : 0).trimmed().split(u' ');
    return parts.size() >= 2 ? QStringLiteral("%1 (process %2)").arg(parts.at(1), parts.at(0))
                             : QStringLiteral("another program");
}

void nameHolder(int descriptor, const QString &program)
{
    const QByteArray text = QByteArray::number(::getpid()) + ' ' + program.toLocal8Bit() + '\n';
    if (::ftruncate(descriptor, 0) != 0)
        return; // the refused copy then speaks of "another program"
    [[maybe_unused]] const ssize_t written = ::pwrite(descriptor, text.constData(), text.size(), 0);
}

QString profileShown()
{
    return Profile::isDefault() ? QStringLiteral("The default profile")
                                : QStringLiteral("The profile \"%1\"").arg(Profile::name());
}

} // namespace

ProfileLock::~ProfileLock()
{
    ::close(m_descriptor); // lets go of the lock
}

// Beside the profile's settings file, the one place every copy of a profile agrees on: the
// runtime folder is the session's under the desktop but none (or Qt's stand-in) under cron,
// so a copy from cron and one from the desktop would each hold a lock of their own there.
QString ProfileLock::path()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Vuestrel-Divo");
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("Vuestrel-Divo%1.lock").arg(Profile::suffix()));
}

ProfileLock::Taken ProfileLock::take(const QString &program, std::chrono::milliseconds wait)
{
    const QString file = path();
    const int descriptor
        = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return {nullptr,
            QStringLiteral("Cannot make the lock file %1: %2")
                .arg(file, QString::fromLocal8Bit(std::strerror(errno)))};
    const auto until = std::chrono::steady_clock::now() + wait;
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (std::chrono::steady_clock::now() >= until) {
            const QString refusal
                = QStringLiteral("%1 is in use by %2").arg(profileShown(), holderOf(descriptor));
            ::close(descriptor);
            return {nullptr, refusal};
        }
        QThread::msleep(100);
    }
    nameHolder(descriptor, program);
    return {std::unique_ptr<ProfileLock>(new ProfileLock(descriptor)), {}};
}
