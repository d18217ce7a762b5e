/*
 * Serves the live page, the stream and two single pictures over HTTP or TLS with libmicrohttpd,
 * whose one internal thread runs the callbacks. answer() lets a request's headers in, then passes
 * it to handle(), which checks size, method and key before it picks the reply. A stream gets a
 * Viewer: read() fills it from the hub frame by frame, suspends the connection while there is no
 * new one, and end() frees it. The deadline watcher must be there for as long as the daemon runs,
 * since the daemon's callbacks use it.
 */
#include "LiveServer.h"

#include "LiveAccessKey.h"
#include "LivePage.h"

#include <QFile>

#include <microhttpd.h>

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr char Boundary[] = "vdframe";
constexpr char Realm[] = "Vuestrel-Divo live view";
// A viewer's share of the server: its request while it is read, and the part of a frame
// being written to it. Kept under a frame, so a viewer that stops reading holds no more.
constexpr size_t MemoryPerConnection = 16 * 1024;
constexpr size_t StreamBlock = 32 * 1024; // as much of it as the pool has room for
constexpr qsizetype MaxRequestPart = 8 * 1024; // a request line, or the headers together
constexpr unsigned IdleSeconds = 15;
int requestMarker; // the first call for a request only reads its headers

void addCommonHeaders(MHD_Response *response)
{
    MHD_add_response_header(response, "Cache-Control", "no-store");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
}

MHD_Response *bufferResponse(const QByteArray &body, const char *type)
{
    // The library makes its own copy, so body may be a temporary.
    MHD_Response *response = MHD_create_response_from_buffer(
        size_t(body.size()), const_cast<char *>(body.constData()), MHD_RESPMEM_MUST_COPY);
    MHD_add_response_header(response, "Content-Type", type);
    addCommonHeaders(response);
    return response;
}

constexpr char PlainText[] = "text/plain; charset=utf-8";

// With one header of the status's own where it has one (Allow, Retry-After).
MHD_Result queue(MHD_Connection *connection, unsigned status, const QByteArray &body,
    const char *type = PlainText, const char *header = nullptr, const char *value = nullptr)
{
    MHD_Response *response = bufferResponse(body, type);
    if (header)
        MHD_add_response_header(response, header, value);
    const MHD_Result queued = MHD_queue_response(connection, status, response);
    // Drops the reference from the response's creation; a queued response is kept by the
    // connection's own.
    MHD_destroy_response(response);
    return queued;
}

QString clientAddress(MHD_Connection *connection)
{
    const MHD_ConnectionInfo *info
        = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    return info && info->client_addr ? QHostAddress(info->client_addr).toString() : QString();
}

// The key as the request gives it: `?key=` first, else the password of HTTP Basic (any user
// name); nothing when it gives neither.
std::optional<QByteArray> givenKey(MHD_Connection *connection)
{
    if (const char *query = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "key"))
        return QByteArray(query);
    // The library allocates both strings, and they go back through MHD_free once given has its
    // copy.
    char *password = nullptr;
    char *user = MHD_basic_auth_get_username_password(connection, &password);
    std::optional<QByteArray> given;
    if (password)
        given = QByteArray(password);
    MHD_free(user);
    MHD_free(password);
    return given;
}

// The 4 is a header's colon, space and line end: "Host: a" counts 4 + 4 + 1 = 9 bytes. An argument
// has only two such signs, so it is counted slightly too long, never too short for them.
MHD_Result addSize(void *total, MHD_ValueKind, const char *key, const char *value)
{
    *static_cast<qsizetype *>(total)
        += qsizetype(std::strlen(key) + 4 + (value ? std::strlen(value) : 0));
    return MHD_YES;
}

// 414 for a request line over the limit, 431 for headers over it; 0 when within both.
unsigned oversized(MHD_Connection *connection, const QByteArray &url)
{
    // The library hands over the path without its query, so the arguments are added to it.
    qsizetype line = url.size();
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &addSize, &line);
    if (line > MaxRequestPart)
        return MHD_HTTP_URI_TOO_LONG;
    qsizetype headers = 0;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &addSize, &headers);
    return headers > MaxRequestPart ? MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE : 0;
}

// An address and port as the socket calls take them; every address of this computer
// (QHostAddress::Any) is IPv4's.
struct SocketAddress
{
    // Zeroed, so that fields not set later, such as the IPv6 scope, are 0.
    sockaddr_storage storage{};
    socklen_t length = 0;
    const sockaddr *get() const { return reinterpret_cast<const sockaddr *>(&storage); }
    bool v6() const { return storage.ss_family == AF_INET6; }
};

SocketAddress socketAddress(const QHostAddress &address, quint16 port)
{
    SocketAddress out;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *a = reinterpret_cast<sockaddr_in6 *>(&out.storage);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(port);
        const Q_IPV6ADDR raw = address.toIPv6Address();
        // These bytes are in network order already, while toIPv4Address gives a number in host
        // order that needs htonl.
        std::memcpy(&a->sin6_addr, &raw, sizeof(raw));
        out.length = sizeof(sockaddr_in6);
    } else {
        auto *a = reinterpret_cast<sockaddr_in *>(&out.storage);
        a->sin_family = AF_INET;
        a->sin_port = htons(port);
        a->sin_addr.s_addr = htonl(address.toIPv4Address()); // 0 for every address
        out.length = sizeof(sockaddr_in);
    }
    return out;
}

// Whether another program holds the port: only asked once starting failed, to say so.
bool portInUse(const QHostAddress &address, quint16 port)
{
    // Tries to bind a socket of its own to the same address. If no socket can be had, the answer
    // is no and the caller gives its general message.
    const SocketAddress at = socketAddress(address, port);
    const int probe = ::socket(at.v6() ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    // Without this, old connections of an earlier server that are still winding down could make a
    // free port look taken.
    const int yes = 1;
    ::setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    // errno is read before the close, which could change it.
    const bool inUse = ::bind(probe, at.get(), at.length) != 0 && errno == EADDRINUSE;
    ::close(probe);
    return inUse;
}

} // namespace

// One open stream: the frame it is sending and how far it has got. It holds one frame at
// most, shared with every other viewer.
struct LiveServer::Viewer
{
    LiveServer *server;
    MHD_Connection *connection;
    quint64 generation;
    // The hub numbers its frames from 1, so a new viewer is given the last encoded frame at once,
    // if there is one.
    quint64 sequence = 0;
    LiveFrameHub::Bytes frame;
    QByteArray partHead;
    qsizetype sent = 0; // of partHead + frame + CRLF
};

// The functions the C library calls back. Its untyped first argument is the LiveServer, but the
// Viewer for read and end.
struct LiveServer::Callbacks
{
    static MHD_Result answer(void *self, MHD_Connection *connection, const char *url,
        const char *method, const char *, const char *, size_t *uploadSize, void **requestState)
    {
        // The library keeps this pointer between the calls for one request and starts it at null,
        // so any other value marks the headers as seen.
        if (*requestState == nullptr) {
            *requestState = &requestMarker;
            static_cast<LiveServer *>(self)->m_headerDeadline->arrived(connection);
            return MHD_YES;
        }
        // Zero tells the library that the data was taken; it calls again, and the request is
        // handled once no more is left.
        if (*uploadSize != 0) {
            *uploadSize = 0; // a body is never read: GET and HEAD carry none
            return MHD_YES;
        }
        return MHD_Result(static_cast<LiveServer *>(self)->handle(connection, url, method));
    }

    // Called whenever the connection can send more. A call gives bytes of one frame only; the next
    // frame is fetched by the call after the current one is used up.
    static ssize_t read(void *cls, uint64_t, char *buffer, size_t size)
    {
        auto *viewer = static_cast<Viewer *>(cls);
        LiveServer &server = *viewer->server;
        if (server.m_stopping)
            return MHD_CONTENT_READER_END_OF_STREAM;
        // sent runs through head, frame and the closing CRLF as one length. With a frame of 50000
        // bytes the head is 62, so total is 50064. Before the first frame total is 0, which leads
        // straight to the hub.
        const qsizetype total
            = viewer->frame ? viewer->partHead.size() + viewer->frame->size() + 2 : 0;
        if (viewer->sent >= total) {
            MHD_Connection *connection = viewer->connection;
            // The hub suspends the connection under its lock, so a frame coming at that moment
            // cannot resume it too early. Once resumed, the library calls read again, which asks
            // anew.
            const LiveFrameHub::Frame next = server.m_hub.next(
                viewer->sequence, viewer->generation,
                [connection] { MHD_suspend_connection(connection); },
                [connection] { MHD_resume_connection(connection); });
            if (next.ended)
                return MHD_CONTENT_READER_END_OF_STREAM;
            if (!next.jpeg)
                return 0; // parked until the next frame
            // The shared pointer keeps these bytes alive while the hub goes on to newer frames.
            // The number may jump, say from 7 to 10, when the viewer was slow.
            viewer->frame = next.jpeg;
            viewer->sequence = next.sequence;
            viewer->partHead = QByteArray("--") + Boundary
                + "\r\nContent-Type: image/jpeg\r\nContent-Length: "
                + QByteArray::number(next.jpeg->size()) + "\r\n\r\n";
            viewer->sent = 0;
        }
        return ssize_t(copyPart(*viewer, buffer, size));
    }

    // Copies as much of the frame's three pieces as fits and moves sent on; viewer.frame must be
    // set. With a head of 62 bytes and room for 10000, the first call takes the head and 9938
    // bytes of the frame. The second finds sent at 10000, passes over the head and goes on at
    // 10000 - 62 = 9938 in the frame.
    static size_t copyPart(Viewer &viewer, char *buffer, size_t size)
    {
        size_t copied = 0;
        const QByteArrayView pieces[]
            = {viewer.partHead, QByteArrayView(*viewer.frame), QByteArrayView("\r\n", 2)};
        qsizetype start = 0;
        for (const QByteArrayView piece : pieces) {
            const qsizetype end = start + piece.size();
            if (viewer.sent < end && copied < size) {
                const qsizetype from = viewer.sent - start;
                const size_t n = qMin(size - copied, size_t(piece.size() - from));
                std::memcpy(buffer + copied, piece.data() + from, n);
                copied += n;
                viewer.sent += qsizetype(n);
            }
            start = end;
        }
        return copied;
    }

    static void connectionChanged(
        void *self, MHD_Connection *connection, void **, MHD_ConnectionNotificationCode code)
    {
        // A close is told before the socket is closed, and closed() waits for the watcher's lock,
        // so the watcher is done with the descriptor by then.
        LiveHeaderDeadline &deadline = *static_cast<LiveServer *>(self)->m_headerDeadline;
        if (code == MHD_CONNECTION_NOTIFY_STARTED)
            deadline.waiting(connection, socketOf(connection));
        else
            deadline.closed(connection);
    }

    // Answered: the connection may carry another request, due in the same time.
    static void answered(
        void *self, MHD_Connection *connection, void **, MHD_RequestTerminationCode code)
    {
        // After other codes the connection is not kept for another request, so it gets no new
        // deadline.
        if (code == MHD_REQUEST_TERMINATED_COMPLETED_OK)
            static_cast<LiveServer *>(self)->m_headerDeadline->waiting(
                connection, socketOf(connection));
    }

    static int socketOf(MHD_Connection *connection)
    {
        return MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
    }

    // Called by the library when the response's last reference goes, however the stream ended. It
    // gives back the place serveStream took; the server is reached through the viewer, so the
    // delete comes last.
    static void end(void *cls)
    {
        auto *viewer = static_cast<Viewer *>(cls);
        viewer->server->m_hub.removeViewer();
        delete viewer;
    }
};

LiveServer::LiveServer(LiveFrameHub &hub, LatestPicture latest)
    : m_hub(hub)
    , m_latest(std::move(latest))
{ }

LiveServer::~LiveServer()
{
    stop();
}

QString LiveServer::start(const LiveServerOptions &options)
{
    // The daemon's thread reads the options and certificate, so a running one is stopped before
    // they change.
    stop();
    m_options = options;
    setKey(options.key);
    unsigned flags = MHD_USE_AUTO_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
    const bool tls = !options.certificateFile.isEmpty() && !options.privateKeyFile.isEmpty();
    if (tls) {
        QFile certificate(options.certificateFile);
        QFile privateKey(options.privateKeyFile);
        // The key file is not tried when the certificate fails to open, so an open certificate
        // means the key file was the trouble.
        if (!certificate.open(QIODevice::ReadOnly) || !privateKey.open(QIODevice::ReadOnly))
            return QStringLiteral("Live view not started: cannot read %1")
                .arg(certificate.isOpen() ? options.privateKeyFile : options.certificateFile);
        // The library reads both as zero-terminated text. They are members so that the pointers
        // passed on outlive this call.
        m_certificate = certificate.readAll() + '\0';
        m_privateKey = privateKey.readAll() + '\0';
        flags |= MHD_USE_TLS;
    }
    const SocketAddress at = socketAddress(options.address, options.port);
    const sockaddr *bindTo = nullptr;
    if (options.address == QHostAddress::Any || options.address == QHostAddress::AnyIPv6) {
        flags |= MHD_USE_DUAL_STACK; // every address, both protocols: no address to bind
    } else {
        flags |= at.v6() ? MHD_USE_IPv6 : 0;
        bindTo = at.get();
    }
    // At least 1, which also keeps a negative setting from turning into a huge unsigned number.
    const unsigned viewers = unsigned(qMax(1, options.maxViewers));
    // The room above the viewers leaves connections for pages and snapshots while all of them
    // stream: 5 viewers give 2 * 5 + 32 = 42 connections in all and 5 + 8 = 13 from one address.
    MHD_OptionItem settings[] = {
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, intptr_t(MemoryPerConnection), nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, intptr_t(2 * viewers + 32), nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, intptr_t(viewers + 8), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, intptr_t(IdleSeconds), nullptr},
        {MHD_OPTION_NOTIFY_CONNECTION, intptr_t(&Callbacks::connectionChanged), this},
        {MHD_OPTION_NOTIFY_COMPLETED, intptr_t(&Callbacks::answered), this},
        {bindTo ? MHD_OPTION_SOCK_ADDR : MHD_OPTION_END, 0, const_cast<sockaddr *>(bindTo)},
        {tls ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END, 0, m_certificate.data()},
        {tls ? MHD_OPTION_HTTPS_MEM_KEY : MHD_OPTION_END, 0, m_privateKey.data()},
        {MHD_OPTION_END, 0, nullptr},
    };
    // An option left out is an END that stops the list early: the list is compacted first.
    MHD_OptionItem list[std::size(settings)];
    size_t used = 0;
    for (const MHD_OptionItem &item : settings) {
        if (item.option != MHD_OPTION_END)
            list[used++] = item;
    }
    // settings ends with an END that is not copied, so there is a place left for this one.
    list[used] = {MHD_OPTION_END, 0, nullptr};
    // Cleared before the daemon starts, since read() ends every stream while it is set.
    m_stopping = false;
    m_headerDeadline = std::make_unique<LiveHeaderDeadline>(options.headerDeadline, !tls);
    m_daemon = MHD_start_daemon(flags, options.port, nullptr, nullptr, &Callbacks::answer, this,
        MHD_OPTION_ARRAY, list, MHD_OPTION_END);
    if (m_daemon)
        return {};
    m_headerDeadline.reset();
    const QString where
        = QStringLiteral("%1 port %2").arg(options.address.toString()).arg(options.port);
    if (portInUse(options.address, options.port))
        return QStringLiteral("Live view not started: port %1 is in use by another program; "
                              "choose another port in Options > Live View")
            .arg(options.port);
    return QStringLiteral("Live view not started on %1").arg(where);
}

void LiveServer::stop()
{
    if (!m_daemon)
        return;
    // Set before the streams are ended, so that none parks again: a viewer that joins later meets
    // the flag in read(), and one that passed the flag just before finds its generation over in
    // the hub. The library requires suspended connections to be resumed before it is stopped.
    m_stopping = true;
    m_hub.endStreams(); // every parked stream is resumed, and ends
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
    // Stopping the daemon closes its connections, which still calls into the watcher, so this
    // comes after.
    m_headerDeadline.reset();
}

quint16 LiveServer::port() const
{
    if (!m_daemon)
        return 0;
    // Asked of the daemon, because with port 0 in the options the system picks the number.
    const MHD_DaemonInfo *info = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
    return info ? info->port : 0;
}

void LiveServer::setKey(const QByteArray &key)
{
    {
        std::lock_guard lock(m_keyMutex);
        // Setting the same key again must not cut off those who are watching.
        if (m_key == key)
            return;
        m_key = key;
    }
    // The new key is in place first, so a viewer that comes back is checked against it.
    m_hub.endStreams();
}

int LiveServer::handle(MHD_Connection *connection, const QByteArray &url, const QByteArray &method)
{
    // Size and method are settled before the key, so a request refused for them never counts as a
    // wrong key.
    if (const unsigned status = oversized(connection, url))
        return queue(connection, status, "Request too large\n");
    // HEAD takes the same way as GET for the buffered replies, as the library leaves out the body
    // itself; only the stream needs to know.
    const bool head = method == "HEAD";
    if (method != "GET" && !head)
        return queue(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "Only GET and HEAD\n", PlainText,
            "Allow", "GET, HEAD");
    // Holds what queuing the refusal gave, which has to go back to the library.
    int refusal = MHD_NO;
    if (!admitted(connection, refusal))
        return refusal;
    if (url == "/") {
        // The page contains the key, which setKey may replace from another thread.
        std::lock_guard lock(m_keyMutex);
        return queue(connection, MHD_HTTP_OK, LivePage::html(m_options.title, m_key),
            "text/html; charset=utf-8");
    }
    if (url == "/stream.mjpg")
        return serveStream(connection, head);
    if (url == "/snapshot.jpg") {
        // Works without any viewer: the hub encodes its newest frame here when its last JPEG is a
        // frame period old, 100 ms at 10 frames a second. Null means the camera has given no frame
        // yet.
        const LiveFrameHub::Bytes frame = m_hub.snapshot();
        return frame ? queue(connection, MHD_HTTP_OK, *frame, "image/jpeg")
                     : queue(connection, MHD_HTTP_SERVICE_UNAVAILABLE, "No live picture yet\n");
    }
    if (url == "/latest.jpg") {
        const QByteArray latest = m_latest ? m_latest() : QByteArray();
        return latest.isEmpty() ? queue(connection, MHD_HTTP_NOT_FOUND, "No picture taken yet\n")
                                : queue(connection, MHD_HTTP_OK, latest, "image/jpeg");
    }
    return queue(connection, MHD_HTTP_NOT_FOUND, "Not found\n");
}

// A wrong key counts against the address; a missing one does not, as clients ask without
// one first and send it once told a password is wanted.
bool LiveServer::admitted(MHD_Connection *connection, int &refusal)
{
    const QString address = clientAddress(connection);
    const auto now = LiveLockout::Clock::now();
    // Comes before the key is looked at, so during the refusal even the right key gets 429.
    if (m_lockout.refused(address, now)) {
        refusal = queue(connection, MHD_HTTP_TOO_MANY_REQUESTS,
            "Too many wrong keys: try again in a minute\n", PlainText, "Retry-After", "60");
        return false;
    }
    const std::optional<QByteArray> given = givenKey(connection);
    QByteArray key;
    {
        // Copied, so that the lock is not held while comparing and answering.
        std::lock_guard lock(m_keyMutex);
        key = m_key;
    }
    if (given && LiveAccessKey::matches(*given, key))
        return true;
    if (given)
        m_lockout.failed(address, now);
    MHD_Response *response = bufferResponse("The live view needs its key\n", PlainText);
    // Sends 401 with a Basic challenge, which makes a browser ask for the password.
    refusal = MHD_queue_basic_auth_fail_response(connection, Realm, response);
    MHD_destroy_response(response);
    return false;
}

int LiveServer::serveStream(MHD_Connection *connection, bool head)
{
    const QByteArray type = QByteArray("multipart/x-mixed-replace;boundary=") + Boundary;
    // Answered without taking a viewer's place.
    if (head)
        return queue(connection, MHD_HTTP_OK, QByteArray(), type.constData());
    if (!m_hub.addViewer(m_options.maxViewers))
        return queue(connection, MHD_HTTP_SERVICE_UNAVAILABLE,
            "Too many viewers: try again later\n", PlainText, "Retry-After", "30");
    // The response owns the viewer through end(). If queuing fails, destroying the response drops
    // its last reference, so the viewer and its place are given back then too.
    auto *viewer = new Viewer{this, connection, m_hub.generation(), 0, nullptr, {}, 0};
    MHD_Response *response = MHD_create_response_from_callback(
        MHD_SIZE_UNKNOWN, StreamBlock, &Callbacks::read, viewer, &Callbacks::end);
    MHD_add_response_header(response, "Content-Type", type.constData());
    addCommonHeaders(response);
    const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return queued;
}
