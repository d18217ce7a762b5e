/*
 * Builds one test program that runs four test classes under a QGuiApplication.
 */
#include "TestMain.h"

#include "FrameDecoderTest.h"
#include "TestPatternTest.h"
#include "V4l2DeviceTest.h"
#include "VideoCaptureTest.h"

#include <QGuiApplication>

VD_TEST_MAIN(QGuiApplication, TestPatternTest, FrameDecoderTest, V4l2DeviceTest, VideoCaptureTest)
