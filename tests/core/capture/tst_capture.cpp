/*
 * Runs the capture test classes in one program, under QGuiApplication because QFontDatabase, used
 * by the stored settings test, needs a GUI application.
 */
#include "TestMain.h"

#include "CaptionCompositorTest.h"
#include "CaptionDateTimeTest.h"
#include "CaptionLayoutTest.h"
#include "CaptionSettingsTest.h"
#include "CaptureCycleTest.h"
#include "ImageFilesTest.h"
#include "SingleImagePageTest.h"
#include "StoredCaptureSettingsTest.h"

#include <QGuiApplication>

VD_TEST_MAIN(QGuiApplication, CaptionLayoutTest, CaptionCompositorTest, CaptionDateTimeTest,
    CaptionSettingsTest, SingleImagePageTest, ImageFilesTest, StoredCaptureSettingsTest,
    CaptureCycleTest)
