#include "TestMain.h"

#include "EventsWindowTest.h"
#include "MotionTriggerTest.h"

#include <QApplication>

VD_TEST_MAIN(QApplication, MotionTriggerTest, EventsWindowTest)
