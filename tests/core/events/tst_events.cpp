/*
 * Runs HookRunnerTest as a program under QCoreApplication, without a GUI.
 */
#include "TestMain.h"

#include "HookRunnerTest.h"

#include <QCoreApplication>

VD_TEST_MAIN(QCoreApplication, HookRunnerTest)
