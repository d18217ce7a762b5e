/*
 * Builds the schedule test program from the two classes listed below.
 */
#include "TestMain.h"

#include "CountdownRulesTest.h"
#include "ScheduleTest.h"

#include <QCoreApplication>

VD_TEST_MAIN(QCoreApplication, ScheduleTest, CountdownRulesTest)
