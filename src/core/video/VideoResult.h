#pragma once

#include "VideoStatus.h"

#include <optional>
#include <utility>

// Outcome of a video operation that hands back a value, or the reason it has none.
template<typename T> class VideoResult
{
public:
    VideoResult(T value)
        : m_value(std::move(value))
        , m_status(VideoStatus::success())
    { }
    VideoResult(const VideoStatus &failure)
        : m_status(failure)
    { }
    static VideoResult failure(const QString &reason) { return VideoStatus::failure(reason); }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T &value() const { return *m_value; }
    T valueOr(T fallback) const { return m_value.value_or(std::move(fallback)); }
    QString error() const { return m_status.error(); }
    VideoStatus status() const { return m_status; }

private:
    std::optional<T> m_value;
    VideoStatus m_status;
};
