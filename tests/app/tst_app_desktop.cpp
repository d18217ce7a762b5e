#include "TestMain.h"

#include "DesktopWindowTest.h"

#include <QApplication>

VD_TEST_MAIN(QApplication, DesktopWindowTest)
