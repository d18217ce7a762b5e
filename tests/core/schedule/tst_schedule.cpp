#include "TestMain.h"

#include "ScheduleTest.h"

#include <QCoreApplication>

VD_TEST_MAIN(QCoreApplication, ScheduleTest)
