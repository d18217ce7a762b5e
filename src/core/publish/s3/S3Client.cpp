/*
 * Sends an object as one signed HTTP PUT through a libcurl session that is created on first use
 * and reused afterwards. put() has prepare() set the credentials, limits and callbacks, then adds
 * the headers, URL and body and blocks in perform(). Meanwhile onProgress lets an abort stop the
 * transfer and onReply collects the reply, from which serviceError() builds the message when the
 * HTTP status is not 2xx.
 */
#include "S3Client.h"

#include "publish/CurlSession.h"

#include <QXmlStreamReader>

namespace {

// An error reply is small; a longer one is not read to the end.
constexpr qsizetype MaxReply = 64 * 1024;

// Gives the trimmed text of the first element with this name at any depth, or an empty string when
// the reply is not XML or ends before that element.
QString element(const QByteArray &xml, QLatin1String name)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name)
            return reader.readElementText().trimmed();
    }
    return QString();
}

} // namespace

void S3Client::SlistFree::operator()(curl_slist *list) const
{
    curl_slist_free_all(list);
}

S3Client::S3Client(TransferLimits limits)
    : m_limits(std::move(limits))
{ }

S3Client::~S3Client() = default;

int S3Client::onProgress(void *client, long long, long long, long long, long long)
{
    // A nonzero return makes libcurl end the transfer, so a raised abort flag takes effect at the
    // next progress call.
    return static_cast<S3Client *>(client)->aborted() ? 1 : 0;
}

size_t S3Client::onReply(char *data, size_t size, size_t count, void *client)
{
    auto *self = static_cast<S3Client *>(client);
    // The size is checked before the append, so the last block kept may carry m_reply past the
    // limit: 65000 bytes held plus a block of 16384 gives 81384.
    if (self->m_reply.size() < MaxReply)
        self->m_reply.append(data, qsizetype(size * count));
    // libcurl takes a smaller count as a write error, so dropped bytes are reported as consumed
    // too.
    return size * count;
}

bool S3Client::prepare(
    const S3Endpoint &endpoint, const QString &accessKey, const QString &secretKey)
{
    if (!m_session)
        m_session = std::make_unique<CurlSession>();
    if (!m_session->isValid())
        return false;
    // Set again for each put(), since the endpoint and the keys may differ from the previous
    // upload's.
    CurlSession &s = *m_session;
    s.setText(CURLOPT_USERNAME, accessKey);
    s.setText(CURLOPT_PASSWORD, secretKey);
    s.setText(CURLOPT_AWS_SIGV4, S3PutRequest::signingScope(endpoint.region));
    s.set(CURLOPT_CONNECTTIMEOUT, long(m_limits.connectTimeout.count()));
    // A gateway that stops answering, before or after the body, is given up like a stalled
    // FTP transfer.
    s.set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    s.set(CURLOPT_LOW_SPEED_TIME, long(m_limits.stallTimeout.count()));
    // libcurl calls the progress function only while this is off, and an abort during a transfer
    // depends on that call.
    s.set(CURLOPT_NOPROGRESS, 0L);
    s.set(CURLOPT_XFERINFOFUNCTION, &S3Client::onProgress);
    s.set(CURLOPT_XFERINFODATA, static_cast<void *>(this));
    s.set(CURLOPT_WRITEFUNCTION, &S3Client::onReply);
    s.set(CURLOPT_WRITEDATA, static_cast<void *>(this));
    s.verifyPeer();
    return true;
}

TransferResult S3Client::put(const S3Endpoint &endpoint, const QString &accessKey,
    const QString &secretKey, const Object &object)
{
    if (aborted())
        return TransferResult::failure(
            QStringLiteral("Upload cancelled"), CURLE_ABORTED_BY_CALLBACK);
    if (!prepare(endpoint, accessKey, secretKey))
        return TransferResult::failure(QStringLiteral("libcurl could not start a session"));
    curl_slist *list = nullptr;
    for (const QString &header :
        S3PutRequest::headers(object.body, object.fileName, object.cacheSeconds, object.publicRead))
        list = curl_slist_append(list, header.toUtf8().constData());
    // This frees the previous upload's list, which the session still points to until
    // CURLOPT_HTTPHEADER is set below, so no request may run in between.
    m_headers.reset(list); // libcurl keeps the pointer until the next request
    CurlSession &s = *m_session;
    s.set(CURLOPT_HTTPHEADER, list);
    s.setText(CURLOPT_URL, endpoint.baseUrl() + object.target.urlPath());
    // The body as POST fields under the PUT method: see S3PutRequest on Expect.
    s.setText(CURLOPT_CUSTOMREQUEST, QStringLiteral("PUT"));
    s.set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(object.body.size()));
    s.set(CURLOPT_POSTFIELDS, object.body.constData());
    m_reply.clear();
    const QString what
        = QStringLiteral("Cannot store %1 in bucket \"%2\" on %3")
              .arg(object.target.key(), object.target.bucket(), endpoint.displayName());
    TransferResult result = s.perform(what, secretKey);
    // libcurl keeps the body's address without copying the bytes, and the session outlives the
    // caller's object, so the pointer is dropped after success and failure alike.
    s.set(CURLOPT_POSTFIELDS, static_cast<const char *>(nullptr));
    const long status = s.replyCode();
    // A transfer can complete and still carry a refusal such as 403, so the status is checked
    // apart from libcurl's own result.
    if (result.ok() && (status < 200 || status > 299))
        result = TransferResult::failure(
            what + QStringLiteral(": ") + serviceError(status, m_reply), 0, status);
    return result;
}

QString S3Client::serviceError(long status, const QByteArray &reply)
{
    const QString code = element(reply, QLatin1String("Code"));
    const QString message = element(reply, QLatin1String("Message"));
    // Status 503 with no Code element in the reply gives "HTTP error (HTTP 503)".
    QString text = (code.isEmpty() ? QStringLiteral("HTTP error") : code)
        + QStringLiteral(" (HTTP %1)").arg(status);
    if (!message.isEmpty())
        text += QStringLiteral(": ") + message;
    return text;
}
