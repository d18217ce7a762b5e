/*
 * Hands both live test classes to one main with a QGuiApplication.
 */
#include "TestMain.h"

#include "LivePartsTest.h"
#include "LiveServerTest.h"

#include <QGuiApplication>

VD_TEST_MAIN(QGuiApplication, LivePartsTest, LiveServerTest)
