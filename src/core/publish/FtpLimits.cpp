/*
 * Resolves the known-hosts path, letting a configured file override the home-directory default.
 */
#include "FtpLimits.h"

#include <QDir>

QString FtpLimits::knownHostsPath() const
{
    if (!knownHostsFile.isEmpty())
        return knownHostsFile;
    return QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
}
