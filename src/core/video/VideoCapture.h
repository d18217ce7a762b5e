#pragma once

#include "VideoControl.h"
#include "VideoDevice.h"
#include "VideoMode.h"
#include "VideoResult.h"
#include "VideoStatus.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QTimer>

#include <functional>
#include <memory>

// The video component: owns the capture device, runs the live preview and hands out single
// frames. Everything runs on one thread (the window's); a device that captures
// on its own thread is polled by tick() once per frame period.
//
// It also watches the device: when the device reports that it is gone, or no frame has come
// for as long as the device's watch allows (stallTimeoutMs for a V4L2 device), it says
// "Video source lost" once, with the device's reason where it gives one, stops handing out
// frames, and tries to open the device again with the same frame size: every
// retryIntervalMs for a V4L2 device, after a pause that grows for a network camera.
class VideoCapture : public QObject
{
    Q_OBJECT
public:
    using DeviceFactory = std::function<std::unique_ptr<VideoDevice>()>;
    using Clock = std::function<qint64()>; // monotonic milliseconds

    static constexpr qint64 stallTimeoutMs = VideoDevice::Watch{}.stallMs;
    static constexpr qint64 retryIntervalMs = VideoDevice::Watch{}.firstRetryMs;
    static constexpr int grabTimeoutMs = 2000;
    static QString lostMessage() { return QStringLiteral("Video source lost"); }
    static QString reconnectedMessage() { return QStringLiteral("Video source reconnected"); }
    static qint64 monotonicMs(); // the clock a real device is watched by

    // The device comes from the factory when it is first needed. Without a timer of its own
    // the owner drives tick() (tests do, with their own device and clock).
    VideoCapture(DeviceFactory factory, Clock clock, bool ownTimer, QObject *parent = nullptr);
    ~VideoCapture() override;

    // Waits for the device end early once the flag is raised (a stop asked for by a signal).
    void abortWhen(const std::atomic_bool *flag);

    void InitialOption(bool on);
    qint32 DeviceCount();
    VideoStatus Connected(bool on);
    VideoStatus SetFrameSize(qint32 &width, qint32 &height);
    VideoStatus Preview(bool on);
    VideoStatus GetFrameSize(qint32 &width, qint32 &height) const;
    VideoResult<QImage> GrabFrame();
    VideoStatus CopyFrameToClipboard();

    // Lets go of the device; the next use asks the factory again (another camera was chosen).
    void changeDevice();
    // V4L2's own Source and Format dialogs: not for a network camera.
    bool hasDeviceDialogs() const;

    bool initialOption() const { return m_initialOption; }
    bool isConnected() const { return m_connected; }
    bool isPreviewing() const { return m_previewing; }
    bool isLost() const { return m_lost; }
    QString deviceName() const;
    QImage previewFrame() const { return m_preview; } // empty while lost or stopped
    int framePeriodMs() const;

    // For the device's Source and Format dialogs.
    QList<VideoControl> controls() const;
    VideoResult<qint32> setControl(quint32 id, qint32 value);
    QList<VideoMode> modes() const;
    VideoMode currentMode() const;
    VideoResult<QSize> applyMode(const VideoMode &mode);

public slots:
    void tick();

signals:
    void frameReady(const QImage &frame);
    void sourceLost(const QString &message);
    void sourceReconnected(const QString &message);

private:
    bool ensureDevice();
    VideoStatus usable();
    void disconnectDevice();
    bool noteFrame(const VideoFrame &frame);
    VideoFrame freshFrame();
    void restartFrameWatch();
    void reportLoss();
    void retryIfDue();
    void awaitFirstFrame();
    void scheduleRetry();
    void comeBack();
    VideoStatus reopen();
    template<typename T> T checked(T outcome);

    DeviceFactory m_factory;
    Clock m_clock;
    bool m_ownTimer = true;
    QTimer m_timer;
    std::unique_ptr<VideoDevice> m_device;
    bool m_factoryAsked = false;
    bool m_initialOption = false;
    bool m_connected = false;
    bool m_previewing = false;
    bool m_lost = false;
    QSize m_size{160, 120}; // the size in force, or wanted when the device comes back
    quint64 m_lastSequence = 0;
    qint64 m_lastFrameAt = 0;
    qint64 m_nextRetryAt = 0;
    int m_failedRetries = 0;
    bool m_reopening = false; // opened again in the background; back with its first frame
    qint64 m_reopenedAt = 0;
    const std::atomic_bool *m_abort = nullptr;
    QImage m_preview;
};
