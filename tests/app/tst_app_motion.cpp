#include "TestMain.h"

#include "MotionTriggerTest.h"

#include <QApplication>

VD_TEST_MAIN(QApplication, MotionTriggerTest)
