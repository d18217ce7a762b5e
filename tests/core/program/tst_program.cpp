/*
 * Runs the program and profile tests together under a QCoreApplication.
 */
#include "TestMain.h"

#include "ProfileTest.h"
#include "ProgramTest.h"

#include <QCoreApplication>

VD_TEST_MAIN(QCoreApplication, ProgramTest, ProfileTest)
