/*
 * Declares Qt Test cases for a VideoCapture built over either a test pattern or a fake V4L2
 * driver, with time held in counters that the class owns.
 */
#pragma once

#include "VideoFixtures.h"

#include <QObject>

class VideoCaptureTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function and before each data row.
    void init();
    void withoutADeviceEverythingRefuses();
    void connectsSizesAndGrabs();
    void refusedSizeComesBackUnchanged();
    void previewSignalsEachNewFrameOnce();
    void grabbedFrameIsAtMostOneFramePeriodOld();
    void grabbedFrameIsTheCallersAlone();
    void copiesTheFrameToTheClipboard();
    void offersTheDialogsTheirData();
    void stalledSourceIsLostAndComesBack();
    void unpluggedCameraIsLostAndReconnects();
    void shutsDownWhileStreaming();
    // Qt Test calls this first, then runs the function of the same name without _data once per
    // row.
    void choosesTheDeviceFromTheChoiceText_data();
    void choosesTheDeviceFromTheChoiceText();

private:
    qint64 m_ms = 0; // the component's clock
    qint64 m_patternMs = 0; // the test pattern's clock, usually the same
    bool m_patternFollows = true;
    std::unique_ptr<VideoCapture> patternCapture(const QString &options = {});
    std::unique_ptr<VideoCapture> cameraCapture(std::shared_ptr<FakeV4l2Driver> driver);
    void advance(qint64 ms);
    static void connect(VideoCapture &capture, qint32 width, qint32 height);
};
