#include "TestMain.h"

#include "NetworkCameraWindowTest.h"
#include "VideoUiTest.h"

#include <QApplication>

VD_TEST_MAIN(QApplication, VideoUiTest, NetworkCameraWindowTest)
