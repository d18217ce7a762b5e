#include "TestMain.h"

#include "CaptureTest.h"
#include "CountdownTest.h"
#include "MenuCommandsTest.h"
#include "PartsTest.h"
#include "SettingsTest.h"
#include "VideoCommandsTest.h"
#include "WindowTest.h"

#include <QApplication>

VD_TEST_MAIN(QApplication, PartsTest, WindowTest, CountdownTest, SettingsTest, CaptureTest,
    VideoCommandsTest, MenuCommandsTest)
