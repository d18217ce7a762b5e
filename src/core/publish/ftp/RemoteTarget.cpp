#include "RemoteTarget.h"

#include "publish/ProtocolText.h"

#include <QUrl>

namespace {

QString joined(const QString &folder, const QString &file)
{
    if (file.startsWith(u'/') || folder.isEmpty())
        return file;
    return folder.endsWith(u'/') ? folder + file : folder + u'/' + file;
}

QString withoutTrailingSlashes(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

QString encoded(const QString &path)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

// Arguments of libcurl's SFTP quote commands are parsed like shell words.
QString sftpQuoted(QString path)
{
    path.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + path + u'"';
}

} // namespace

RemoteTarget::Made RemoteTarget::make(
    ServerAddress::Protocol protocol, const QString &folder, const QString &remoteFile)
{
    const QString path = joined(folder, remoteFile);
    if (const QString problem
        = ProtocolText::problem(path, QStringLiteral("The server folder or file name"));
        !problem.isEmpty())
        return {std::nullopt, problem};
    const qsizetype slash = path.lastIndexOf(u'/');
    RemoteTarget target;
    target.m_protocol = protocol;
    target.m_finalName = path.mid(slash + 1);
    if (target.m_finalName.isEmpty())
        return {std::nullopt, QStringLiteral("No file name is set for the server")};
    // No leading dot: servers that forbid writing dot-files (pure-ftpd -x) refuse those.
    target.m_tempName = target.m_finalName + QStringLiteral(".part");
    target.m_folder = slash < 0 ? QString() : withoutTrailingSlashes(path.left(slash + 1));
    return {target, QString()};
}

QString RemoteTarget::folderUrlPath() const
{
    if (isSftp()) {
        if (m_folder.startsWith(u'/'))
            return encoded(m_folder == u"/" ? m_folder : m_folder + u'/');
        return QStringLiteral("/~/") + encoded(m_folder.isEmpty() ? QString() : m_folder + u'/');
    }
    if (m_folder.isEmpty())
        return QStringLiteral("/");
    // libcurl sends the URL's folder as one CWD; "%2F" keeps a leading slash in it.
    const QString folder = m_folder.startsWith(u'/')
        ? QStringLiteral("%2F") + encoded(m_folder.mid(1))
        : encoded(m_folder);
    return u'/' + folder + u'/';
}

QString RemoteTarget::fileUrlPath(const QString &name) const
{
    return folderUrlPath() + encoded(name);
}

// FTP commands run after the CWD into the folder. SFTP has no CWD: its commands name the
// folder again, and a relative path there is taken from the login folder, as in the URL's "~/".
QString RemoteTarget::quotePath(const QString &name) const
{
    return isSftp() ? sftpQuoted(sftpPath(name)) : name;
}

QString RemoteTarget::sftpPath(const QString &name) const
{
    if (m_folder.isEmpty())
        return name;
    return (m_folder == u"/" ? m_folder : m_folder + u'/') + name;
}

QString RemoteTarget::rename() const
{
    return QStringLiteral("rename ") + quotePath(m_tempName) + u' ' + quotePath(m_finalName);
}

QString RemoteTarget::remove(const QString &name, bool mayFail) const
{
    const QString star = mayFail ? QStringLiteral("*") : QString();
    return star + (isSftp() ? QStringLiteral("rm ") : QStringLiteral("DELE ")) + quotePath(name);
}

QStringList RemoteTarget::renameCommands() const
{
    if (isSftp())
        return {rename()};
    return {QStringLiteral("RNFR ") + m_tempName, QStringLiteral("RNTO ") + m_finalName};
}

QString RemoteTarget::chmodCommand() const
{
    return isSftp() ? QStringLiteral("chmod 644 ") + quotePath(m_tempName)
                    : QStringLiteral("SITE CHMOD 644 ") + m_tempName;
}

// A server with a strict umask (vsftpd's default 077) creates the copy readable by its owner
// only, and the rename would carry that over the published picture, so the web server could
// no longer read it. Made readable before the rename, the picture is never unreadable; this
// may fail without failing the upload.
QStringList RemoteTarget::publishCommands() const
{
    return QStringList{u'*' + chmodCommand()} + renameCommands();
}

// The copy was made readable by the upload already.
QStringList RemoteTarget::replaceCommands() const
{
    return QStringList{remove(m_finalName, true)} + renameCommands();
}

QStringList RemoteTarget::removeTempCommands() const
{
    return {remove(m_tempName, true)};
}
