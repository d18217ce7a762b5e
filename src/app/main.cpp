#include "DesktopSupport.h"
#include "frmMain.h"
#include "program/CoreDumps.h"
#include "program/Profile.h"
#include "program/ProfileLock.h"
#include "program/Version.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

// Said where the user looks: on the terminal, and in a box for a start from the menu.
int refuse(const QString &text, int code)
{
    std::fputs(qPrintable(text + u'\n'), stderr);
    QMessageBox::critical(nullptr, frmMain::programTitle(), text);
    return code;
}

} // namespace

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

    QStringList arguments = app.arguments().mid(1);
    if (const QString refused = Profile::use(Profile::takeFromArguments(arguments));
        !refused.isEmpty())
        return refuse(refused, 2);
    const ProfileLock::Taken lock = ProfileLock::take(QStringLiteral("vuestrellite"));
    if (!lock.lock)
        return refuse(lock.refusal, 1);

    frmMain::Options options;
    options.programFolder = QApplication::applicationDirPath();
    options.arguments = arguments;
    frmMain window(options);
    window.Form_Load();
    window.show();
    return app.exec();
}
