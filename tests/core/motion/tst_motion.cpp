/*
 * Runs both motion test classes in one program, under a QGuiApplication.
 */
#include "TestMain.h"

#include "MotionDetectorTest.h"
#include "MotionPartsTest.h"

#include <QGuiApplication>

VD_TEST_MAIN(QGuiApplication, MotionDetectorTest, MotionPartsTest)
