/*
 * Renames a file on an SFTP server by speaking just enough of the SFTP protocol over a libssh2
 * channel. rename() opens a Connection (socket, handshake, host key check, login, SFTP channel),
 * exchanges INIT for VERSION, looks for the extension there, then sends one request and reads its
 * status. The put functions build packet bodies and Reader takes them apart; Connection adds and
 * strips the length in front. The order is fixed, since each step relies on the one before. Every
 * early return closes what was opened through Connection's destructor.
 */
#include "SftpPosixRename.h"

#include "SshKnownHosts.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <libssh2.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Result = SftpPosixRename::Result;
using Outcome = SftpPosixRename::Outcome;

constexpr char Extension[] = "posix-rename@openssh.com";
// Packet types: the first byte of a body, after the length. typeOf() compares against these.
constexpr quint8 FxpInit = 1, FxpVersion = 2, FxpStatus = 101, FxpExtended = 200;

Result unsupported(const QString &why)
{
    return {Outcome::Unsupported, why};
}

// A TCP connection that gives up after the connect limit, as libcurl's does.
int connectSocket(const ServerAddress &server, std::chrono::milliseconds timeout)
{
    // The address family stays unset, so both IPv4 and IPv6 addresses are found.
    addrinfo hints = {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    // Brackets belong to the written form of an IPv6 address; getaddrinfo() wants "::1", not
    // "[::1]".
    QString host = server.host;
    host.remove(u'[').remove(u']');
    const QByteArray port = QByteArray::number(server.effectivePort());
    if (::getaddrinfo(host.toUtf8().constData(), port.constData(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    // The time limit starts anew for each address: with 15000 ms and three addresses that stay
    // silent, the wait is 45 seconds.
    for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno == EINPROGRESS) {
            // A pending connect makes the socket writable when it succeeds and also when it fails,
            // so SO_ERROR has to be read to tell the two apart.
            pollfd p = {fd, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            if (::poll(&p, 1, int(timeout.count())) != 1
                || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
                ::close(fd);
                // The loop goes on only while fd is negative; keeping the old number would end it
                // with a closed descriptor.
                fd = -1;
                continue;
            }
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    ::freeaddrinfo(found);
    return fd;
}

// SFTP packets: a 4-byte length, then the type and the fields; strings carry their length.
void putUint32(QByteArray &out, quint32 value)
{
    // SFTP numbers are big-endian whatever the machine: 3 goes out as the bytes 00 00 00 03.
    const quint32 big = qToBigEndian(value);
    out.append(reinterpret_cast<const char *>(&big), 4);
}

void putString(QByteArray &out, const QByteArray &text)
{
    // "abc" becomes 00 00 00 03 followed by its three bytes, with no terminating zero.
    putUint32(out, quint32(text.size()));
    out.append(text);
}

// Takes fields off the front of a packet body, in the order they are asked for. It keeps its own
// QByteArray, so a temporary such as mid(1) may be passed in. A field that runs past the end gives
// nullopt, which callers must test before using the value.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes)
        : m_bytes(bytes)
    { }
    bool atEnd() const { return m_at >= m_bytes.size(); }
    std::optional<quint32> uint32()
    {
        if (m_at + 4 > m_bytes.size())
            return std::nullopt;
        const quint32 value = qFromBigEndian<quint32>(m_bytes.constData() + m_at);
        m_at += 4;
        return value;
    }
    std::optional<QByteArray> string()
    {
        const std::optional<quint32> length = uint32();
        // The length is the server's claim: if it says 10 and 6 bytes remain, there is no string.
        // The position then stays behind the length field, so reading on after a failure makes no
        // sense.
        if (!length || m_at + qsizetype(*length) > m_bytes.size())
            return std::nullopt;
        const QByteArray text = m_bytes.mid(m_at, qsizetype(*length));
        m_at += qsizetype(*length);
        return text;
    }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
};

// One SSH connection with an SFTP channel, closed in reverse order of opening.
class Connection
{
public:
    ~Connection()
    {
        // open() may stop at any step, so each part is released only if it was reached. The
        // channel belongs to the session and the session talks over the socket, hence channel,
        // session, socket.
        if (m_channel)
            libssh2_channel_free(m_channel);
        if (m_session) {
            libssh2_session_disconnect(m_session, "done");
            libssh2_session_free(m_session);
        }
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // A server that cannot be reached now (Failed) is tried again by the next upload; one
    // that will not let this client do what libcurl did (Unsupported) gets the fallback.
    std::optional<Result> open(const SftpPosixRename::Login &login)
    {
        // Global initialisation of libssh2 is not thread-safe, so it happens once per process
        // however many threads rename.
        static std::once_flag once;
        std::call_once(once, [] { libssh2_init(0); });
        m_fd = connectSocket(login.server, login.connectTimeout);
        if (m_fd < 0)
            return Result{Outcome::Failed, QStringLiteral("cannot connect again to rename")};
        m_session = libssh2_session_init();
        if (!m_session)
            return unsupported(QStringLiteral("libssh2 could not start a session"));
        libssh2_session_set_blocking(m_session, 1);
        // Everything up to a running SFTP channel is connecting, and a busy server may take
        // a while to start its session process.
        libssh2_session_set_timeout(m_session, long(login.connectTimeout.count()));
        // Has to come before the handshake, because that is where the host key type is negotiated.
        preferKnownKeyTypes(login);
        if (libssh2_session_handshake(m_session, m_fd) != 0)
            return failure(QStringLiteral("SSH handshake failed"));
        // The server's key is known only after the handshake and must match before authenticate()
        // runs; otherwise the password could go to a stranger.
        if (!hostKeyTrusted(login))
            return Result{Outcome::Failed, QStringLiteral("the host key is not trusted")};
        if (!authenticate(login))
            return failure(QStringLiteral("login refused"));
        m_channel = libssh2_channel_open_session(m_session);
        if (!m_channel || libssh2_channel_subsystem(m_channel, "sftp") != 0)
            return failure(QStringLiteral("no SFTP subsystem"));
        // From here on the limit is for answers to requests, by default 30000 ms instead of the
        // 15000 ms for connecting.
        libssh2_session_set_timeout(m_session, long(login.replyTimeout.count()));
        // No Result means that the channel is ready; rename() stops only when it gets one.
        return std::nullopt;
    }

    // Puts the length in front of the body and writes until all of it is out, since one channel
    // write may take only a part. The five-byte INIT body, for example, goes out as nine bytes.
    bool send(const QByteArray &body)
    {
        QByteArray packet;
        putUint32(packet, quint32(body.size()));
        packet += body;
        for (qsizetype sent = 0; sent < packet.size();) {
            const ssize_t n = libssh2_channel_write(
                m_channel, packet.constData() + sent, size_t(packet.size() - sent));
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    // Returns one packet body without its length, so the type byte comes first.
    std::optional<QByteArray> receive()
    {
        const std::optional<QByteArray> head = readExactly(4);
        if (!head)
            return std::nullopt;
        const quint32 length = qFromBigEndian<quint32>(head->constData());
        // The server chooses this number and it sizes the buffer, so it is capped at 256 KiB. A
        // length of 0 would leave no room even for the type byte.
        if (length == 0 || length > 256 * 1024)
            return std::nullopt;
        return readExactly(qsizetype(length));
    }

private:
    // Collects the bytes over as many reads as it takes. End of data, an error or a timeout gives
    // nullopt, so half a packet is never passed on.
    std::optional<QByteArray> readExactly(qsizetype size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype got = 0; got < size;) {
            const ssize_t n
                = libssh2_channel_read(m_channel, bytes.data() + got, size_t(size - got));
            if (n <= 0)
                return std::nullopt;
            got += n;
        }
        return bytes;
    }

    // Only an exact match counts: an unknown server, a changed key and a failed check all give
    // false. A known_hosts file that cannot be opened leaves the list empty, which also ends in
    // false.
    bool hostKeyTrusted(const SftpPosixRename::Login &login)
    {
        LIBSSH2_KNOWNHOSTS *known = libssh2_knownhost_init(m_session);
        if (!known)
            return false;
        // Line by line: libssh2 stops reading a file at the first key type it does not know.
        QFile file(login.knownHostsFile);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                libssh2_knownhost_readline(
                    known, line.constData(), size_t(line.size()), LIBSSH2_KNOWNHOST_FILE_OPENSSH);
        size_t length = 0;
        int type = 0;
        const char *key = libssh2_session_hostkey(m_session, &length, &type);
        QString host = login.server.host;
        host.remove(u'[').remove(u']');
        const int check = key ? libssh2_knownhost_checkp(known, host.toUtf8().constData(),
                              login.server.effectivePort(), key, length,
                              LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW, nullptr)
                              : LIBSSH2_KNOWNHOST_CHECK_FAILURE;
        libssh2_knownhost_free(known);
        return check == LIBSSH2_KNOWNHOST_CHECK_MATCH;
    }

    // Only the way that let the upload in: any other would show up in the server's log as a
    // failed login, every upload.
    bool authenticate(const SftpPosixRename::Login &login)
    {
        const QByteArray user = login.user.toUtf8();
        switch (login.method.kind) {
        case SshLoginMethod::Kind::Agent:
            return authenticateWithAgent(user);
        case SshLoginMethod::Kind::KeyFile:
            // No public key file is named; libssh2 works the public key out from the private one.
            return libssh2_userauth_publickey_fromfile_ex(m_session, user.constData(),
                       unsigned(user.size()), nullptr,
                       QFile::encodeName(login.method.keyFile).constData(), "")
                == 0;
        case SshLoginMethod::Kind::Password:
            break;
        }
        const QByteArray password = login.password.toUtf8();
        return libssh2_userauth_password_ex(m_session, user.constData(), unsigned(user.size()),
                   password.constData(), unsigned(password.size()), nullptr)
            == 0;
    }

    bool authenticateWithAgent(const QByteArray &user)
    {
        LIBSSH2_AGENT *agent = libssh2_agent_init(m_session);
        bool in = false;
        if (agent && libssh2_agent_connect(agent) == 0
            && libssh2_agent_list_identities(agent) == 0) {
            libssh2_agent_publickey *identity = nullptr;
            // Each call takes the previous identity and yields the next, starting from null for
            // the first. The loop ends at the first key the server accepts or when the agent has
            // no more.
            while (!in && libssh2_agent_get_identity(agent, &identity, identity) == 0)
                in = libssh2_agent_userauth(agent, user.constData(), identity) == 0;
            libssh2_agent_disconnect(agent);
        }
        if (agent)
            libssh2_agent_free(agent);
        return in;
    }

    // Ask for the key types known_hosts has for the server, strongest first, as the upload's
    // own connection does; libssh2's own choice may be one known_hosts does not list.
    void preferKnownKeyTypes(const SftpPosixRename::Login &login)
    {
        QFile file(login.knownHostsFile);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QStringList types
            = SshKnownHosts(file.readAll(), login.server.host, login.server.effectivePort())
                  .keyTypes();
        // With no listed type libssh2 keeps its own order; hostKeyTrusted() still decides
        // afterwards.
        if (!types.isEmpty())
            libssh2_session_method_pref(
                m_session, LIBSSH2_METHOD_HOSTKEY, types.join(u',').toLatin1().constData());
    }

    // Only a server that said no falls back; one that was slow or went away is tried again
    // by the next upload, so a busy moment never costs the site its picture.
    Result failure(const QString &what) const
    {
        // Looks at the session's last error, so it must be called straight after the libssh2 call
        // that failed. A refused password gives Unsupported, for example, while a timeout lands in
        // the default branch as Failed.
        switch (libssh2_session_last_errno(m_session)) {
        case LIBSSH2_ERROR_AUTHENTICATION_FAILED:
        case LIBSSH2_ERROR_PUBLICKEY_UNVERIFIED:
        case LIBSSH2_ERROR_FILE:
        case LIBSSH2_ERROR_CHANNEL_REQUEST_DENIED:
        case LIBSSH2_ERROR_CHANNEL_FAILURE:
            return unsupported(lastError(what));
        default:
            return {Outcome::Failed, lastError(what)};
        }
    }

    QString lastError(const QString &what) const
    {
        // The text stays the session's property, as no copy is asked for (the final 0), so it must
        // not be freed here.
        char *message = nullptr;
        libssh2_session_last_error(m_session, &message, nullptr, 0);
        return message ? what + QStringLiteral(": ") + QString::fromUtf8(message) : what;
    }

    int m_fd = -1;
    LIBSSH2_SESSION *m_session = nullptr;
    LIBSSH2_CHANNEL *m_channel = nullptr;
};

// An empty packet gives 0, which matches none of the types above.
quint8 typeOf(const QByteArray &packet)
{
    return packet.isEmpty() ? 0 : quint8(packet.at(0));
}

// The server lists the extensions it offers in its answer to INIT.
bool offersExtension(const QByteArray &version)
{
    // Behind the type byte come the protocol version, which is only stepped over, and then pairs
    // of extension name and data up to the end.
    Reader r(version.mid(1));
    if (typeOf(version) != FxpVersion || !r.uint32())
        return false;
    while (!r.atEnd()) {
        const std::optional<QByteArray> name = r.string();
        const std::optional<QByteArray> data = r.string();
        // A pair cut short makes the rest unreadable, so the extension counts as not offered.
        if (!name || !data)
            return false;
        if (*name == Extension)
            return true;
    }
    return false;
}

} // namespace

SftpPosixRename::Result SftpPosixRename::rename(
    const Login &login, const QString &from, const QString &to)
{
    Connection connection;
    if (const std::optional<Result> failed = connection.open(login))
        return *failed;
    // INIT must be the first packet on the channel. Its body is the type byte and the protocol
    // version: 01 00 00 00 03.
    QByteArray init(1, char(FxpInit));
    putUint32(init, 3);
    const std::optional<QByteArray> version
        = connection.send(init) ? connection.receive() : std::nullopt;
    if (!version)
        return {Outcome::Failed, QStringLiteral("no answer from the SFTP server")};
    if (!offersExtension(*version))
        return unsupported(QStringLiteral("the server offers no %1").arg(QLatin1String(Extension)));

    // Only one request is ever under way on this connection, so a fixed number is enough to
    // recognise its answer.
    constexpr quint32 RequestId = 1;
    QByteArray request(1, char(FxpExtended));
    putUint32(request, RequestId);
    putString(request, Extension);
    putString(request, from.toUtf8());
    putString(request, to.toUtf8());
    const std::optional<QByteArray> reply
        = connection.send(request) ? connection.receive() : std::nullopt;
    // Without an answer it is unknown whether the server has already renamed the file, so the
    // outcome is Failed and not Unsupported, which would invite the fallback.
    if (!reply)
        return {Outcome::Failed, QStringLiteral("no answer to %1").arg(QLatin1String(Extension))};
    Reader r(reply->mid(1));
    const std::optional<quint32> id = r.uint32();
    const std::optional<quint32> status = r.uint32();
    // An empty id also compares unequal to RequestId, so a reply cut short ends here too.
    if (typeOf(*reply) != FxpStatus || id != RequestId || !status)
        return {Outcome::Failed,
            QStringLiteral("unexpected answer to %1").arg(QLatin1String(Extension))};
    // Status 0 is SFTP's OK. With any other, the server's message is added if it can be read and
    // is not empty.
    if (*status != 0) {
        const QString message = QString::fromUtf8(r.string().value_or(QByteArray()));
        return {Outcome::Failed,
            QStringLiteral("%1 refused (SFTP status %2%3)")
                .arg(QLatin1String(Extension))
                .arg(*status)
                .arg(message.isEmpty() ? QString() : QStringLiteral(": ") + message)};
    }
    return {Outcome::Renamed, {}};
}
