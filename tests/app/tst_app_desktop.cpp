#include "TestMain.h"

#include "DesktopSupport.h"
#include "DesktopWindowTest.h"

#include <QApplication>

// As the program starts: the desktop's resolution, without Qt's scaling.
int main(int argc, char **argv)
{
    vdtest::isolateUserFolders();
    DesktopSupport::keepDevicePixels();
    QApplication app(argc, argv);
    DesktopSupport::handOnScaling();
    return vdtest::runAll<DesktopWindowTest>(argc, argv);
}
