/*
 * Carries camera frames to the live server. frame() offers each to the hub, which calls back into
 * the shared Encoder when it wants JPEG bytes, and the server passes those on to viewers. The
 * hub's callback holds its own reference to the Encoder, so settings and mutex last as long as
 * either needs them.
 */
#include "LiveFeed.h"

#include "capture/CaptionCompositor.h"
#include "capture/CaptionDateTime.h"
#include "capture/JpegEncoder.h"

#include <QDateTime>
#include <QLocale>

#include <mutex>

// Used from the camera's side for the stream and from the server's thread for a snapshot.
struct LiveFeed::Encoder
{
    Settings settings;
    std::mutex mutex;
    JpegEncoder jpeg;

    QByteArray encode(const QImage &frame)
    {
        std::lock_guard lock(mutex);
        QImage picture = frame;
        if (settings.captions) {
            picture = CaptionCompositor::compose(frame, frame.size(), settings.caption,
                CaptionDateTime::text(QDateTime::currentDateTime(), QLocale::system(),
                    settings.caption.extras.dateTimeFormat));
        }
        const JpegEncoder::Encoded encoded = jpeg.encode(picture, settings.quality);
        return encoded.error.isEmpty() ? encoded.bytes.toByteArray() : QByteArray();
    }
};

LiveFeed::LiveFeed(const Settings &settings, LiveServer::LatestPicture latest)
    : m_encoder(std::make_shared<Encoder>())
{
    m_encoder->settings = settings;
    m_hub = std::make_unique<LiveFrameHub>(
        [encoder = m_encoder](const QImage &frame) { return encoder->encode(frame); },
        settings.framesPerSecond);
    // The server keeps a reference to the hub, so the hub is made first; the order of the members
    // in the class destroys the server before it.
    m_server = std::make_unique<LiveServer>(*m_hub, std::move(latest));
}

LiveFeed::~LiveFeed()
{
    stop();
}

QString LiveFeed::start(const LiveServerOptions &options)
{
    return m_server->start(options);
}

void LiveFeed::stop()
{
    m_server->stop();
}

void LiveFeed::frame(const QImage &frame)
{
    m_hub->offer(frame);
}

void LiveFeed::setCaption(const CaptionOptions &caption, bool captions)
{
    // Waits for a picture being encoded, so that none is drawn with half-changed options.
    std::lock_guard lock(m_encoder->mutex);
    m_encoder->settings.caption = caption;
    m_encoder->settings.captions = captions;
}
