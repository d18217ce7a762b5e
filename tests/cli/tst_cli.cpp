#include "TestMain.h"

#include "CaptureCommandTest.h"
#include "CaptureRunTest.h"
#include "StoredCaptureSettingsTest.h"

#include <QGuiApplication>

VD_TEST_MAIN(QGuiApplication, StoredCaptureSettingsTest, CaptureRunTest, CaptureCommandTest)
