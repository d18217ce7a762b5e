#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

// A visitor who never stops reloading: reads the published picture on the server's disk over
// and over on its own thread and sorts every read. A read is "whole" when its bytes are one of
// the last pictures the run announced (expect() is called before each upload starts), "partial"
// when they are anything else, "missing" when there is no file. Reads before the picture first
// appears are not counted: there is nothing to miss yet.
class PublishedFileReader
{
public:
    struct Counts
    {
        qint64 reads = 0;
        qint64 whole = 0;
        qint64 missing = 0;
        qint64 partial = 0;
    };

    explicit PublishedFileReader(const QString &path);
    ~PublishedFileReader();
    PublishedFileReader(const PublishedFileReader &) = delete;
    PublishedFileReader &operator=(const PublishedFileReader &) = delete;

    void expect(const QByteArray &bytes);
    Counts stop(); // waits for the thread and gives the final counts

private:
    void run();
    void sort(bool exists, const QByteArray &bytes);

    const QByteArray m_path;
    std::mutex m_mutex;
    QList<QByteArray> m_known; // SHA-1 of the last few announced pictures, newest last
    Counts m_counts;
    bool m_seen = false;
    std::atomic_bool m_stop = false;
    std::thread m_thread;
};
