#pragma once

#include <QObject>

// FtpClient over SFTP against a real OpenSSH server on 127.0.0.1.
class SftpTest : public QObject
{
    Q_OBJECT
private slots:
    void knownHostKeyUploads_data();
    void knownHostKeyUploads();
    void untrustedHostKeyRefused_data();
    void untrustedHostKeyRefused();
    void rsaFirstInKnownHostsStillConnects();
    void replaceWithoutPosixRename_data();
    void replaceWithoutPosixRename();
    void logsInAsOpenSshWould_data();
    void logsInAsOpenSshWould();
};
