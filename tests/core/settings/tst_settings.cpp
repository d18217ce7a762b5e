/*
 * Builds the settings test program from its single test class.
 */
#include "TestMain.h"

#include "SettingsCoreTest.h"

#include <QCoreApplication>

VD_TEST_MAIN(QCoreApplication, SettingsCoreTest)
