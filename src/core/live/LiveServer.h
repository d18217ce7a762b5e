#pragma once

#include "LiveFrameHub.h"
#include "LiveHeaderDeadline.h"
#include "LiveLockout.h"
#include "LiveServerOptions.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

struct MHD_Daemon;
struct MHD_Connection;

// The live view over HTTP(S), on libmicrohttpd's own polling thread. GET and HEAD only:
// "/" (the page), "/stream.mjpg" (the live picture as multipart JPEG), "/snapshot.jpg" (the
// newest live frame) and "/latest.jpg" (the last captured picture); nothing is served from
// disk by name. Every request carries the key, as `?key=` or as the password of HTTP Basic.
class LiveServer
{
public:
    // Gives the last captured picture as JPEG bytes; called on the server's thread.
    using LatestPicture = std::function<QByteArray()>;

    LiveServer(LiveFrameHub &hub, LatestPicture latest);
    ~LiveServer();
    LiveServer(const LiveServer &) = delete;
    LiveServer &operator=(const LiveServer &) = delete;

    // Empty on success; else why not, for the user (a port in use says which and what to do).
    QString start(const LiveServerOptions &options);
    void stop(); // ends every stream and closes every connection
    bool running() const { return m_daemon != nullptr; }
    quint16 port() const; // the one bound, also when 0 was asked for

    // A new key ends every open stream; requests with the old one are refused from now on.
    void setKey(const QByteArray &key);

private:
    struct Viewer;
    struct Callbacks; // the functions libmicrohttpd calls, on its thread
    friend struct Callbacks;

    int handle(MHD_Connection *connection, const QByteArray &url, const QByteArray &method);
    bool admitted(MHD_Connection *connection, int &refusal);
    int serveStream(MHD_Connection *connection, bool head);

    LiveFrameHub &m_hub;
    LatestPicture m_latest;
    LiveServerOptions m_options;
    mutable std::mutex m_keyMutex;
    QByteArray m_key;
    LiveLockout m_lockout; // used on the server's thread only
    QByteArray m_certificate; // kept for as long as the daemon runs
    QByteArray m_privateKey;
    std::unique_ptr<LiveHeaderDeadline> m_headerDeadline; // outlives the daemon
    MHD_Daemon *m_daemon = nullptr;
    std::atomic<bool> m_stopping = false;
};
