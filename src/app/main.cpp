#include "DesktopSupport.h"
#include "frmMain.h"
#include "program/CoreDumps.h"
#include "program/Version.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    CoreDumps::forbidUnlessAllowed();
    DesktopSupport::keepDevicePixels();
    QApplication app(argc, argv);
    DesktopSupport::handOnScaling();
    QApplication::setApplicationName(QStringLiteral("Vuestrel-Divo"));
    QApplication::setOrganizationName(QStringLiteral("Vuestrel-Divo"));
    QApplication::setApplicationVersion(QStringLiteral(VD_VERSION));
    // Lets the desktop match the window to its menu entry and icon (Wayland's app id).
    QApplication::setDesktopFileName(QStringLiteral("vuestrel-divo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vuestrel.png")));

    frmMain::Options options;
    options.programFolder = QApplication::applicationDirPath();
    options.arguments = app.arguments().mid(1);
    frmMain window(options);
    window.Form_Load();
    window.show();
    return app.exec();
}
