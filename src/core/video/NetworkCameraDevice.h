#pragma once

#include "NetworkAddress.h"
#include "NetworkStream.h"
#include "VideoDevice.h"

#include <memory>
#include <optional>
#include <thread>

// A network camera (RTSP, or MJPEG or stills over HTTP) behind the same interface as a V4L2
// device. The connection is made and read on a thread of its own, so that a camera that
// does not answer never holds up the window: open() only starts it, and a connection that
// fails, ends or stalls makes the device lost, with the reason in problem(). The picture is
// scaled to the frame size chosen in the program; the camera sends what it sends.
class NetworkCameraDevice : public VideoDevice
{
public:
    // An address that cannot be opened (malformed, another scheme) makes a device whose
    // open() fails and says why.
    explicit NetworkCameraDevice(const QString &address, const QString &user = {},
        const QString &password = {}, NetworkStream::Options options = {});
    ~NetworkCameraDevice() override;

    Watch watch() const override;
    QString problem() const override;

    QString name() const override;
    VideoStatus open() override;
    void close() override;
    bool isOpen() const override { return m_stream != nullptr; }
    VideoDeviceInfo info() const override;

    QList<VideoMode> modes() const override { return {currentMode()}; }
    VideoMode currentMode() const override;
    VideoResult<QSize> setFrameSize(QSize size) override;
    VideoResult<QSize> setMode(const VideoMode &mode) override { return setFrameSize(mode.size); }

    VideoStatus startStreaming() override;
    void stopStreaming() override { m_streaming = false; }
    bool isStreaming() const override { return m_streaming; }
    VideoFrame newestFrame() override;
    bool waitForFrame(quint64 sequence, int timeoutMs) override;
    bool isLost() const override { return m_stream && m_stream->ended(); }

    QList<VideoControl> controls() const override { return {}; }
    VideoResult<qint32> setControl(quint32 id, qint32 value) override;

private:
    QString m_refusal; // why there is no address; before it, as parsing writes it
    std::optional<NetworkAddress> m_address;
    NetworkStream::Options m_options;
    std::unique_ptr<NetworkStream> m_stream;
    std::thread m_reader;
    std::chrono::steady_clock::time_point m_openedAt;
    QSize m_size{640, 480};
    bool m_streaming = false;
    VideoFrame m_last; // the picture made for the newest sequence, handed out again as it is
};
