#pragma once

#include "S3Endpoint.h"
#include "S3PutRequest.h"
#include "publish/AbortFlag.h"
#include "publish/TransferLimits.h"
#include "publish/TransferResult.h"

#include <QByteArray>

#include <atomic>
#include <memory>

class CurlSession;
struct curl_slist;

// Stores objects in an S3-compatible bucket with single signed PUTs, which the services
// make atomic: a reader gets the old object or the new one, never part of one. The
// connection is kept between uploads. Failures carry the service's own error code
// (SignatureDoesNotMatch, NoSuchBucket, ...) for the user to act on.
class S3Client
{
public:
    explicit S3Client(TransferLimits limits);
    ~S3Client();
    S3Client(const S3Client &) = delete;
    S3Client &operator=(const S3Client &) = delete;

    struct Object
    {
        S3PutRequest target{};
        QByteArray body{};
        QString fileName{}; // names the content type
        int cacheSeconds = 0;
        bool publicRead = false;
    };
    TransferResult put(const S3Endpoint &endpoint, const QString &accessKey,
        const QString &secretKey, const Object &object);

    void abort() { m_abort.raise(); }
    void resetAbort() { m_abort.reset(); }
    void abortWhen(const std::atomic_bool *flag) { m_abort.watch(flag); }
    bool aborted() const { return m_abort.raised(); }

    // "NoSuchBucket (HTTP 404): The specified bucket does not exist", from an error reply.
    static QString serviceError(long status, const QByteArray &reply);

private:
    struct SlistFree
    {
        void operator()(curl_slist *list) const;
    };
    static int onProgress(void *client, long long, long long, long long, long long);
    static size_t onReply(char *data, size_t size, size_t count, void *client);
    bool prepare(const S3Endpoint &endpoint, const QString &accessKey, const QString &secretKey);

    TransferLimits m_limits;
    std::unique_ptr<CurlSession> m_session;
    std::unique_ptr<curl_slist, SlistFree> m_headers;
    QByteArray m_reply;
    AbortFlag m_abort;
};
