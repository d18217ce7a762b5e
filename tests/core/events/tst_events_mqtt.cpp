/*
 * Runs MqttTest as a separate program under QCoreApplication, without a GUI.
 */
#include "TestMain.h"

#include "MqttTest.h"

#include <QCoreApplication>

VD_TEST_MAIN(QCoreApplication, MqttTest)
