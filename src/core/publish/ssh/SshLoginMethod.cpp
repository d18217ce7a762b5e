/*
 * Lists the ways to log in to an SSH server in the order to try them, and words each for messages.
 * candidates() contacts nothing, and since the password always closes the list, it is never empty.
 */
#include "SshLoginMethod.h"

#include <QDir>
#include <QFileInfo>

QString SshLoginMethod::describe() const
{
    switch (kind) {
    case Kind::Agent:
        return QStringLiteral("a key from the SSH agent");
    case Kind::KeyFile: {
        // The closing slash keeps a home of "/home/a" from shortening "/home/ab/key".
        const QString home = QDir::homePath() + u'/';
        QString shown = keyFile;
        if (shown.startsWith(home))
            shown = QStringLiteral("~/") + shown.mid(home.size());
        return QStringLiteral("the key %1").arg(shown);
    }
    case Kind::Password:
        break;
    }
    return QStringLiteral("the password");
}

QList<SshLoginMethod> SshLoginMethod::candidates(const QString &keyFile)
{
    QList<SshLoginMethod> methods;
    if (!qEnvironmentVariable("SSH_AUTH_SOCK").isEmpty())
        methods.append({Kind::Agent, {}});
    // A given key file replaces the three default ones; it is not added to them.
    QStringList files{keyFile};
    if (keyFile.isEmpty()) {
        files.clear();
        for (const char *name : {"id_ed25519", "id_ecdsa", "id_rsa"})
            files << QDir::homePath() + QStringLiteral("/.ssh/") + QLatin1String(name);
    }
    for (const QString &file : std::as_const(files))
        if (QFileInfo(file).isReadable())
            methods.append({Kind::KeyFile, file});
    methods.append({Kind::Password, {}});
    return methods;
}
