#pragma once

#include "VideoCapture.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

// The camera as one capture cycle sees it: opens the chosen device, applies the frame size
// and hands out the picture of each cycle. The window and the headless command both go
// through it, so both publish the same picture in the same situation.
//
// A grab that fails (the camera was unplugged, or stopped sending) gives the built-in
// no-video picture, never the last good frame: a stale picture on the web site would
// look live.
class CameraSession
{
public:
    struct Connection
    {
        bool noVideo = true; // no device exists; it says nothing about success
        QString statusLine; // what to tell the user when the connection went through
        std::optional<QString> error; // why the connection failed
    };

    struct Picture
    {
        QImage image;
        bool noVideo = true; // the built-in no-video picture stands in
        QString problem; // why the device gave no picture, empty when it was not asked
    };

    // choice as VUESTREL_VIDEO takes it: empty for the first V4L2 device, "none", "test"
    // or a path. A live preview keeps a timer that polls the device for the live view.
    CameraSession(const QString &choice, bool livePreview);
    explicit CameraSession(std::unique_ptr<VideoCapture> video);
    ~CameraSession();

    VideoCapture &video() { return *m_video; }

    // Without a device the frame size becomes 160 x 120; with one, the device may write
    // back another size than the one asked. Takes the frame size by reference and leaves
    // the size in force in it.
    Connection connect(qint32 &width, qint32 &height);
    Picture take();

    static QString connectedLine() { return QStringLiteral("Connected to video source!"); }
    static QString noDeviceLine() { return QStringLiteral("No video source found!"); }

private:
    std::unique_ptr<VideoCapture> m_video;
    bool m_noVideo = true;
};
