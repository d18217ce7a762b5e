#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <chrono>

// How the live view is served. Off the network unless asked: the loopback address.
struct LiveServerOptions
{
    QHostAddress address = QHostAddress::LocalHost; // Any: the local network
    quint16 port = 8080; // 0: any free port (tests)
    int maxViewers = 16;
    QByteArray key; // every request must carry it
    QString title; // of the page
    QString certificateFile; // both set: HTTPS with the user's own PEM files
    QString privateKeyFile;
    std::chrono::milliseconds headerDeadline{10'000}; // for a request's line and headers
};
