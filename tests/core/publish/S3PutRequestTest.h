#pragma once

#include <QObject>

// What libcurl 7.88 is given for a signed PUT: the encoded key, the region, the headers;
// and the server texts that choose object storage.
class S3PutRequestTest : public QObject
{
    Q_OBJECT
private slots:
    void encodeKey_data();
    void encodeKey();
    void regionFromHost_data();
    void regionFromHost();
    void headers();
    void contentType_data();
    void contentType();
    void bucketAndKey_data();
    void bucketAndKey();
    void endpoint_data();
    void endpoint();
    void unusableEndpoint_data();
    void unusableEndpoint();
};
