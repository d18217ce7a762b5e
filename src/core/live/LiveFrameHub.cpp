#include "LiveFrameHub.h"

LiveFrameHub::LiveFrameHub(Encoder encoder, int framesPerSecond)
    : m_encoder(std::move(encoder))
    , m_period(std::chrono::duration_cast<Clock::duration>(
          std::chrono::milliseconds(1000) / qBound(1, framesPerSecond, 60)))
{ }

bool LiveFrameHub::offer(const QImage &frame, Clock::time_point now)
{
    {
        std::lock_guard lock(m_mutex);
        m_newest = frame;
        m_newestAt = now;
        const bool due = !m_everEncoded || now >= m_nextDue;
        if (m_viewers == 0 || !due)
            return false;
        // The rate holds on average, whatever the camera's own: the next frame is due one
        // period after this one was due, unless the camera has fallen behind by more.
        const bool onTime = m_everEncoded && now - m_nextDue < m_period;
        m_nextDue = (onTime ? m_nextDue : now) + m_period;
        m_encodedAt = now;
        m_everEncoded = true;
    }
    // Encoded outside the lock: viewers go on with the frame they have meanwhile.
    auto jpeg = std::make_shared<const QByteArray>(m_encoder(frame));
    {
        std::lock_guard lock(m_mutex);
        m_encoded = std::move(jpeg);
        ++m_sequence;
    }
    for (const auto &wake : takeWaiters())
        wake();
    return true;
}

LiveFrameHub::Bytes LiveFrameHub::snapshot(Clock::time_point now)
{
    QImage newest;
    {
        std::lock_guard lock(m_mutex);
        if (m_encoded && m_everEncoded && now - m_encodedAt < m_period)
            return m_encoded;
        newest = m_newest;
    }
    if (newest.isNull())
        return nullptr;
    return std::make_shared<const QByteArray>(m_encoder(newest));
}

bool LiveFrameHub::addViewer(int most)
{
    std::lock_guard lock(m_mutex);
    if (m_viewers >= most)
        return false;
    ++m_viewers;
    return true;
}

void LiveFrameHub::removeViewer()
{
    std::lock_guard lock(m_mutex);
    --m_viewers;
}

int LiveFrameHub::viewers() const
{
    std::lock_guard lock(m_mutex);
    return m_viewers;
}

LiveFrameHub::Frame LiveFrameHub::next(quint64 after, quint64 generation,
    const std::function<void()> &park, std::function<void()> wake)
{
    std::lock_guard lock(m_mutex);
    if (generation != m_generation)
        return {m_sequence, nullptr, true};
    if (m_encoded && m_sequence > after)
        return {m_sequence, m_encoded, false};
    park(); // under the lock: the waiters are taken under it too
    m_waiters.push_back(std::move(wake));
    return {after, nullptr, false};
}

quint64 LiveFrameHub::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

void LiveFrameHub::endStreams()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
    }
    for (const auto &wake : takeWaiters())
        wake();
}

std::vector<std::function<void()>> LiveFrameHub::takeWaiters()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_waiters, {});
}
