#pragma once

#include "TestPatternOptions.h"
#include "TestPatternPainter.h"
#include "VideoDevice.h"

#include <QDateTime>

#include <functional>

// A camera made of arithmetic: moving colour bars with the frame number and the time,
// for machines without a camera and for tests. It behaves like a driver where that
// matters to the program: sizes outside its range are clamped, a size it does not offer
// is refused by keeping the old one, and the controls change the picture.
//
// Options after "test:": see TestPatternOptions. A choice with an option it does not know
// is refused when the device is opened.
class TestPatternDevice : public VideoDevice
{
public:
    using Clock = std::function<QDateTime()>;
    static constexpr QSize minimumSize{32, 24};
    static constexpr QSize maximumSize{3840, 2160};

    TestPatternDevice(const QString &options, Clock clock);

    QString name() const override;
    VideoStatus open() override;
    void close() override;
    bool isOpen() const override { return m_open; }
    VideoDeviceInfo info() const override;

    QList<VideoMode> modes() const override;
    VideoMode currentMode() const override { return m_mode; }
    VideoResult<QSize> setFrameSize(QSize size) override;
    VideoResult<QSize> setMode(const VideoMode &mode) override;

    VideoStatus startStreaming() override;
    void stopStreaming() override;
    bool isStreaming() const override { return m_streaming; }
    VideoFrame newestFrame() override;
    VideoFrame takeNewestFrame() override;
    bool waitForFrame(quint64 sequence, int timeoutMs) override;
    bool isLost() const override;

    QList<VideoControl> controls() const override { return m_controls; }
    VideoResult<qint32> setControl(quint32 id, qint32 value) override;

private:
    static QList<VideoControl> defaultControls();
    QSize applicableSize(QSize wanted) const;
    quint64 currentSequence() const;
    TestPatternPainter::Look look() const;
    TestPatternPainter::Scene scene() const;
    qint64 sinceFirstOpened() const;
    qint32 controlValue(quint32 id) const;

    Clock m_clock;
    TestPatternOptions m_options;
    QList<QSize> m_onlySizes; // empty: any even size in range
    QList<VideoControl> m_controls;
    VideoMode m_mode;
    bool m_open = false;
    bool m_streaming = false;
    QDateTime m_streamStart;
    VideoFrame m_frame;
    QDateTime m_firstOpened;
};
