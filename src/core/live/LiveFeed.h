#pragma once

#include "LiveFrameHub.h"
#include "LiveServer.h"

#include "capture/CaptionOptions.h"

#include <QImage>
#include <QString>

#include <memory>

// The live view as the window and the command run it: the camera's frames, with the date-time
// and title lines drawn on as on a capture when asked, through one encoder to the server.
class LiveFeed
{
public:
    struct Settings
    {
        int framesPerSecond = 10;
        bool captions = true;
        CaptionOptions caption; // the captured picture's own
        int quality = 80;
    };

    LiveFeed(const Settings &settings, LiveServer::LatestPicture latest);
    ~LiveFeed();

    QString start(const LiveServerOptions &options); // empty on success, else why not
    void stop();
    void frame(const QImage &frame); // every frame the camera gives
    // The captions as the user has them now: the next frames show them.
    void setCaption(const CaptionOptions &caption, bool captions);

    LiveServer &server() { return *m_server; }
    LiveFrameHub &hub() { return *m_hub; }

private:
    struct Encoder;
    std::shared_ptr<Encoder> m_encoder;
    std::unique_ptr<LiveFrameHub> m_hub;
    std::unique_ptr<LiveServer> m_server;
};
