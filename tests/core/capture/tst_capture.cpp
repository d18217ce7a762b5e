#include "TestMain.h"

#include "CaptionCompositorTest.h"
#include "CaptionLayoutTest.h"
#include "CaptureCycleTest.h"
#include "ImageFilesTest.h"
#include "SingleImagePageTest.h"
#include "StoredCaptureSettingsTest.h"

#include <QGuiApplication>

VD_TEST_MAIN(QGuiApplication, CaptionLayoutTest, CaptionCompositorTest, SingleImagePageTest,
    ImageFilesTest, StoredCaptureSettingsTest, CaptureCycleTest)
