#include "TestMain.h"

#include "CountdownTest.h"
#include "PartsTest.h"
#include "WindowTest.h"

#include <QApplication>

VD_TEST_MAIN(QApplication, PartsTest, WindowTest, CountdownTest)
