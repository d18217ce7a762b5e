/*
 * Declares the camera device tests, with the fake driver and the device under test that they
 * share.
 */
#pragma once

#include "VideoFixtures.h"

#include <QObject>

class V4l2DeviceTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void opensOnlyCaptureNodes();
    void retriesInterruptedCalls();
    void enumeratesFormatsSizesAndRates();
    void keepsTheSizeTheDriverWritesBack_data();
    void keepsTheSizeTheDriverWritesBack();
    void streamsTheNewestFrameAndStopsCleanly();
    void skipsErrorBuffersAndBrokenMjpeg();
    void changesSizeWhileStreaming();
    void needsTwoBuffers();
    void namesACameraInUseElsewhere();
    void reportsDeviceLoss();
    void readsControlsAsTheDriverListsThem();
    void setsControlsAndReadsThemBack();
    void findsTheFirstCaptureNodeInNumberOrder();
    void realKernelRefusesAMissingNode();

private:
    /* Declared before the device, so it is destroyed after it. */
    std::shared_ptr<FakeV4l2Driver> m_driver;
    std::unique_ptr<V4l2Device> m_device;
    /* Kept out of the slots, or Qt Test would try to treat this helper as a test. */
    void openAt(QSize size);
};
