#include "PublishedFileReader.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

} // namespace

PublishedFileReader::PublishedFileReader(const QString &path)
    : m_path(QFile::encodeName(path))
    , m_thread([this] { run(); })
{ }

PublishedFileReader::~PublishedFileReader()
{
    stop();
}

void PublishedFileReader::expect(const QByteArray &bytes)
{
    // The server holds this cycle's picture or one of the few before it (failed uploads leave
    // the older one); keeping only those keeps the reader's memory flat over a long run.
    const std::lock_guard lock(m_mutex);
    m_known.append(digest(bytes));
    if (m_known.size() > 16)
        m_known.removeFirst();
}

PublishedFileReader::Counts PublishedFileReader::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    const std::lock_guard lock(m_mutex);
    return m_counts;
}

// Plain system calls: a read must see the file as a web server would, one open and reads
// to the end, with nothing cached in between.
void PublishedFileReader::run()
{
    QByteArray bytes;
    char buffer[65536];
    while (!m_stop) {
        bytes.clear();
        const int fd = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ssize_t got = 0;
            while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
                bytes.append(buffer, qsizetype(got));
            ::close(fd);
        }
        sort(fd >= 0, bytes);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void PublishedFileReader::sort(bool exists, const QByteArray &bytes)
{
    const QByteArray hash = exists ? digest(bytes) : QByteArray();
    const std::lock_guard lock(m_mutex);
    m_seen = m_seen || exists;
    if (!m_seen)
        return;
    ++m_counts.reads;
    if (!exists)
        ++m_counts.missing;
    else if (m_known.contains(hash))
        ++m_counts.whole;
    else
        ++m_counts.partial;
}
