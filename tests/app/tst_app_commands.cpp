#include "TestMain.h"

#include "CommandsTest.h"

#include <QApplication>

VD_TEST_MAIN(QApplication, CommandsTest)
