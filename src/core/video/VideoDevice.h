#pragma once

#include "VideoControl.h"
#include "VideoDeviceInfo.h"
#include "VideoFrame.h"
#include "VideoMode.h"
#include "VideoResult.h"
#include "VideoStatus.h"

#include <QList>
#include <QSize>
#include <QString>

#include <atomic>

// A source of live pictures. All calls come from one thread (the window's); a device may
// capture on a thread of its own but never calls back: the owner polls newestFrame().
class VideoDevice
{
public:
    // How the owner watches the device: how long without a new frame counts as lost, and
    // how long it waits before each try to open it again (the pause doubles from the first
    // to the longest). A device that opens in the background reports its failure through
    // isLost(), and is only back once its first frame has come.
    struct Watch
    {
        qint64 stallMs = 5000;
        qint64 firstRetryMs = 3000;
        qint64 longestRetryMs = 3000;
        bool opensInBackground = false;
    };

    virtual ~VideoDevice() = default;

    virtual Watch watch() const { return {}; }
    // Why the device stopped giving pictures, for the user; empty when it does not know.
    virtual QString problem() const { return {}; }
    // Waits for the device end early once the flag is raised (a stop asked for by a signal).
    void abortWhen(const std::atomic_bool *flag) { m_abort = flag; }

    virtual QString name() const = 0; // the node's path, or a short description
    virtual VideoStatus open() = 0;
    virtual void close() = 0; // stops streaming first; safe to call when closed
    virtual bool isOpen() const = 0;
    virtual VideoDeviceInfo info() const = 0;

    // Every pixel format × frame size × frame interval the device offers.
    virtual QList<VideoMode> modes() const = 0;
    virtual VideoMode currentMode() const = 0;
    // Both hand back the size the device applied, which may differ from the one asked for.
    virtual VideoResult<QSize> setFrameSize(QSize size) = 0;
    virtual VideoResult<QSize> setMode(const VideoMode &mode) = 0;
    QSize frameSize() const { return currentMode().size; }

    virtual VideoStatus startStreaming() = 0;
    virtual void stopStreaming() = 0;
    virtual bool isStreaming() const = 0;
    virtual VideoFrame newestFrame() = 0;
    // The newest frame, handed over: the device keeps no reference to its pixels, so the
    // taker can draw on them without a copy. Asked again before the next frame, the device
    // gives the same frame (sequence) again if it can, or nothing until the next one.
    virtual VideoFrame takeNewestFrame() { return newestFrame(); }
    // Waits until a frame newer than `sequence` is there; false on timeout, loss or no stream.
    virtual bool waitForFrame(quint64 sequence, int timeoutMs) = 0;
    // The device went away (unplugged); only closing and opening again can help.
    virtual bool isLost() const = 0;

    virtual QList<VideoControl> controls() const = 0;
    // Sets a control and hands back the value read from the device afterwards (drivers clamp).
    virtual VideoResult<qint32> setControl(quint32 id, qint32 value) = 0;

protected:
    const std::atomic_bool *abortFlag() const { return m_abort; }

private:
    const std::atomic_bool *m_abort = nullptr;
};
