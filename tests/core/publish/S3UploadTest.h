#pragma once

#include <QObject>

// Uploads to an s3:// server through the upload library's Uploader, against a real
// gateway (radosgw) that checks every signature.
class S3UploadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void storesBytesAndHeaders();
    void publicOnlyWhenTicked_data();
    void publicOnlyWhenTicked();
    void failuresCarryServiceCode_data();
    void failuresCarryServiceCode();
    void lineBreakInKeysNeverSent_data();
    void lineBreakInKeysNeverSent();
    void dotSegmentsInFolderRefused_data();
    void dotSegmentsInFolderRefused();
    void keysStoredUnderTheirNames_data();
    void keysStoredUnderTheirNames();
    void readerNeverSeesPartialPicture();
    void silentGatewayIsGivenUp();
};
