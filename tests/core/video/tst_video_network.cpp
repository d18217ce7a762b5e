/*
 * Builds a separate test program for the network camera tests alone.
 */
#include "TestMain.h"

#include "NetworkCameraTest.h"

#include <QGuiApplication>

VD_TEST_MAIN(QGuiApplication, NetworkCameraTest)
