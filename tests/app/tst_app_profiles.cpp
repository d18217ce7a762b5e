#include "TestMain.h"

#include "TwoProfilesTest.h"

#include <QApplication>
#include <QTemporaryDir>

// The archives' default folders are in the home folder's pictures: a home of its own.
int main(int argc, char **argv)
{
    vdtest::isolateUserFolders();
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    return vdtest::runAll<TwoProfilesTest>(argc, argv);
}
