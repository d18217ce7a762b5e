/*
 * Settles which known_hosts file is used, a configured path winning over the home folder's.
 */
#include "SshOptions.h"

#include <QDir>

QString SshOptions::knownHostsPath() const
{
    if (!knownHostsFile.isEmpty())
        return knownHostsFile;
    return QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
}
