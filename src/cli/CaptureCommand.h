#pragma once

#include "CaptureCommandLine.h"
#include "StopSignal.h"

#include "capture/CaptureCycle.h"
#include "events/EventHub.h"
#include "live/LiveFeed.h"
#include "motion/MotionWatch.h"
#include "publish/Uploader.h"
#include "video/CameraSession.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

// The headless capture: reads the stored settings once, connects the picture source, then
// runs capture cycles as the command line asks, printing the status lines as it goes.
class CaptureCommand : public QObject
{
    Q_OBJECT
public:
    CaptureCommand(const CaptureCommandLine &line, const QString &workingFolder);

    int exec(); // the exit status: 0 when every cycle went through

    static constexpr int LongestBrokerWaitMs = 3000;

private:
    bool prepare();
    void watchForMotion();
    void motionFrame(const QImage &frame);
    void cycle();
    void afterCycle();
    void startEvents();
    void waitForBroker();
    void captureOnRequest();
    void reportCycle(const CaptureCycle::Outcome &outcome, const QDateTime &moment,
        std::optional<bool> uploaded);
    std::optional<bool> upload(); // whether the picture was sent; nullopt: uploads are off
    bool prepareUpload(UploadRequest &request);
    void fail(const QString &reason);
    void printWhere() const;
    bool startLiveView();

    CaptureCommandLine m_line;
    CaptureOptions m_settings;
    CameraSession m_camera;
    CaptureCycle m_cycle;
    std::unique_ptr<Uploader> m_uploader; // loaded by the first upload
    StopSignal m_stop;
    QEventLoop m_loop;
    QTimer m_next;
    std::optional<MotionWatch> m_motion; // with --on-motion
    std::unique_ptr<LiveFeed> m_live; // with --serve
    EventHub m_events;
    QString m_workingFolder;
    bool m_inCycle = false;
    qint64 m_cyclesDone = 0;
    bool m_failed = false;
    QString m_imagePath; // of the last cycle that wrote both files
    QString m_pagePath;
};
