/*
 * Runs the command tests in one program; they need no GUI application.
 */
#include "TestMain.h"

#include "LinksTest.h"
#include "OnlineUpdateTest.h"
#include "UpdaterFilesTest.h"

#include <QCoreApplication>

VD_TEST_MAIN(QCoreApplication, UpdaterFilesTest, LinksTest, OnlineUpdateTest)
