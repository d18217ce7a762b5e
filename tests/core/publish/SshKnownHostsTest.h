#pragma once

#include <QObject>

// Which known_hosts lines name a server, and their order strongest first.
class SshKnownHostsTest : public QObject
{
    Q_OBJECT
private slots:
    void strongestFirst_data();
    void strongestFirst();
};
