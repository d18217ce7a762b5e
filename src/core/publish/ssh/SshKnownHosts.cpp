/*
 * Picks out the known_hosts lines that name one server and sorts them by strength of key type. The
 * constructor does all the reading and sorting; the other methods hand out its result or help it.
 */
#include "SshKnownHosts.h"

#include <algorithm>

namespace {

// Strongest first; libssh2 1.10 knows no other host key types.
const QList<QByteArray> KnownTypes{"ssh-ed25519", "ecdsa-sha2-nistp521", "ecdsa-sha2-nistp384",
    "ecdsa-sha2-nistp256", "ssh-rsa", "ssh-dss"};

// The type is the second field; simplified() first folds runs of blanks into one. A line without a
// second field gives an empty type, which strength() rates -1.
QByteArray keyTypeOf(const QByteArray &line)
{
    return line.simplified().split(' ').value(1);
}

} // namespace

SshKnownHosts::SshKnownHosts(const QByteArray &content, const QString &host, int port)
    : m_lines(content.split('\n'))
    , m_pattern(hostPattern(host, port).toUtf8())
{
    // A final line break leaves an empty last piece, which strongestFirst() would write out as an
    // extra blank line.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
    for (const QByteArray &line : std::as_const(m_lines))
        if (namesServer(line) && strength(keyTypeOf(line)) >= 0)
            m_serverLines << line;
    // Stable, so lines with the same key type keep their order in the file.
    std::stable_sort(
        m_serverLines.begin(), m_serverLines.end(), [](const QByteArray &a, const QByteArray &b) {
            return strength(keyTypeOf(a)) < strength(keyTypeOf(b));
        });
    for (const QByteArray &line : std::as_const(m_serverLines))
        if (!m_keyTypes.contains(QString::fromLatin1(keyTypeOf(line))))
            m_keyTypes << QString::fromLatin1(keyTypeOf(line));
}

QString SshKnownHosts::hostPattern(const QString &host, int port)
{
    QString bare = host;
    bare.remove(u'[').remove(u']');
    // "[::1]" gives "::1" on port 22 and "[::1]:2222" on port 2222.
    return port == 22 ? bare : QStringLiteral("[%1]:%2").arg(bare).arg(port);
}

QByteArray SshKnownHosts::strongestFirst() const
{
    QByteArray out;
    for (const QByteArray &line : m_serverLines)
        out += line + '\n';
    // Compared by content: a repeated server line is already in m_serverLines as often as the file
    // has it.
    for (const QByteArray &line : m_lines)
        if (!m_serverLines.contains(line))
            out += line + '\n';
    return out;
}

int SshKnownHosts::strength(const QByteArray &keyType)
{
    // Position in KnownTypes: 0 is the strongest, a smaller number beats a larger one, and -1
    // means unknown.
    return int(KnownTypes.indexOf(keyType));
}

// Plain names only: a hashed name ("|1|...") cannot be read, and a marked line
// ("@revoked", "@cert-authority") is no key to ask for.
bool SshKnownHosts::namesServer(const QByteArray &line) const
{
    const QByteArray names = line.trimmed().split(' ').value(0);
    if (names.startsWith('#') || names.startsWith('@') || names.startsWith('|'))
        return false;
    return names.split(',').contains(m_pattern);
}
