#include "TestMain.h"

#include "ArchiveWindowTest.h"
#include "CaptionWindowTest.h"
#include "CaptureTest.h"
#include "CountdownTest.h"
#include "GeometryAndWidgetsTest.h"
#include "LiveViewWindowTest.h"
#include "MenuCommandsTest.h"
#include "PublishingWindowTest.h"
#include "SettingsTest.h"
#include "UploadInFlightTest.h"
#include "VideoCommandsTest.h"
#include "WindowTest.h"

#include <QApplication>

VD_TEST_MAIN(QApplication, GeometryAndWidgetsTest, WindowTest, CountdownTest, SettingsTest,
    CaptureTest, CaptionWindowTest, VideoCommandsTest, MenuCommandsTest, UploadInFlightTest,
    ArchiveWindowTest, PublishingWindowTest, LiveViewWindowTest)
