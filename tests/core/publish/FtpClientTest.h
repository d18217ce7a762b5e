/*
 * Declares the test cases that Qt Test finds through the meta-object and runs one after another in
 * declaration order.
 */
#pragma once

#include <QObject>

// FtpClient against a real pyftpdlib server on 127.0.0.1, plain and with explicit TLS.
class FtpClientTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls a slot ending in _data first, to fill the table for the slot of the same name
    // without the suffix, which then runs once per row. A renamed pair must keep matching names,
    // and a slot without such a partner runs once.
    void uploadsByteForByte_data();
    void uploadsByteForByte();
    void replacesPreviousPicture_data();
    void replacesPreviousPicture();
    void publishedPictureReadableToAll_data();
    void publishedPictureReadableToAll();
    void putFileReusesTheLogin();
    void refusedLoginFailsAtConnect_data();
    void refusedLoginFailsAtConnect();
    void missingFolderFailsAtPutFile();
    void refusedRenameKeepsPublishedPicture_data();
    void refusedRenameKeepsPublishedPicture();
    void lineBreakOrNulNeverSent_data();
    void lineBreakOrNulNeverSent();
    void unusableServerTextFailsAtConnect_data();
    void unusableServerTextFailsAtConnect();
    void closedPortFailsAtConnect();
    void silentServerHitsConnectLimit();
    void stalledTransferHitsNoProgressLimit();
    void silentServerCleanupIsBounded();
    void ftpsWithTrustedCertificate();
    void ftpsWithUntrustedCertificate();
};
