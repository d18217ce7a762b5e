/*
 * Hands three test classes and QGuiApplication to the shared test main.
 */
#include "TestMain.h"

#include "CaptureCommandTest.h"
#include "CommandEventsTest.h"
#include "TimeLapseCommandTest.h"

#include <QGuiApplication>

VD_TEST_MAIN(QGuiApplication, CaptureCommandTest, TimeLapseCommandTest, CommandEventsTest)
