#pragma once

#include "capture/CaptureRun.h"
#include "video/VideoCapture.h"

#include <QImage>
#include <QString>

#include <memory>

// The picture of each cycle: a frame from the chosen video device, or the built-in
// no-video picture when the choice names none. Connects as the window does: without a
// device the frame size becomes 160 x 120; with one, the device may change the size asked.
class PictureSource
{
public:
    struct Picture
    {
        QImage image; // null when the device gave nothing
        CaptureRun::Source source = CaptureRun::Source::NoVideo;
        QString error; // why there is no picture
    };

    // choice as VUESTREL_VIDEO takes it: empty for the first V4L2 device, "none", "test"
    // or a path.
    explicit PictureSource(const QString &choice);
    ~PictureSource();

    bool hasDevice();
    // Takes the frame size by reference and leaves the size in force in it.
    VideoStatus connect(qint32 &width, qint32 &height);
    Picture take();

private:
    std::unique_ptr<VideoCapture> m_video;
};
