#pragma once

#include <QString>

// Outcome of a video operation that hands back nothing but success or the reason it failed.
class VideoStatus
{
public:
    static VideoStatus success() { return VideoStatus(); }
    static VideoStatus failure(const QString &reason) { return VideoStatus(reason); }

    bool ok() const { return m_error.isEmpty(); }
    explicit operator bool() const { return ok(); }
    QString error() const { return m_error; }

private:
    VideoStatus() = default;
    explicit VideoStatus(const QString &reason)
        : m_error(reason.isEmpty() ? QStringLiteral("Unknown video error") : reason)
    { }

    QString m_error;
};
