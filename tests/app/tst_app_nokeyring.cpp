// Runs with the session bus out of reach, as on a desktop without a keyring.
#include "TestMain.h"

#include "NoKeyringTest.h"

#include <QApplication>

VD_TEST_MAIN(QApplication, NoKeyringTest)
