#pragma once

#include <QObject>

// The servers the tests start (the fixtures every test program shares) listen on loopback
// only: nothing on the network can reach them, or the test accounts and keys in them.
class TestServersTest : public QObject
{
    Q_OBJECT
private slots:
    void ftpServerListensOnLoopbackOnly();
    void sshServerListensOnLoopbackOnly();
    void gatewayListensOnLoopbackOnly();
    void cameraServersListenOnLoopbackOnly();
};
