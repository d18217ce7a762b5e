/*
 * Sends single HTTP requests with libcurl and collects the answer in a Reply. request() sets up a
 * new handle for each call, the two callbacks fill body and headers while the transfer runs, and
 * the status or the error text is added at the end. Signed requests use the login of the shared
 * gateway class.
 */
#include "S3TestClient.h"

#include "RadosGatewayProcess.h"

#include <QCryptographicHash>

#include <curl/curl.h>

namespace {

size_t onBody(char *data, size_t size, size_t count, void *reply)
{
    static_cast<S3TestClient::Reply *>(reply)->body.append(data, qsizetype(size * count));
    // libcurl may deliver a body in several pieces, and it aborts the transfer if the returned
    // count differs from what it passed.
    return size * count;
}

size_t onHeader(char *data, size_t size, size_t count, void *reply)
{
    const QByteArray line(data, qsizetype(size * count));
    // Only the first colon splits, so a value such as a URL with a port stays whole. The status
    // line has no colon and is skipped; a repeated header keeps its last value.
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
        static_cast<S3TestClient::Reply *>(reply)->headers.insert(
            line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    return size * count;
}

curl_slist *signingHeaders(const QByteArray &body)
{
    const QByteArray hash = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    // libcurl copies the string, so the temporary may go; the caller frees the list.
    return curl_slist_append(nullptr, ("x-amz-content-sha256: " + hash).constData());
}

} // namespace

namespace S3TestClient {

Reply request(const QString &method, const QString &baseUrl, const QString &path, bool sign,
    const QByteArray &body)
{
    Reply reply;
    CURL *curl = curl_easy_init();
    const QByteArray url = (baseUrl + path).toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);
    if (method == QLatin1String("HEAD"))
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    if (method == QLatin1String("PUT")) {
        // Setting POSTFIELDS alone would send a POST, so the verb is replaced. The size is given
        // because a body may contain NUL bytes.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    }
    curl_slist *headers
        = sign ? signingHeaders(method == QLatin1String("PUT") ? body : "") : nullptr;
    const QByteArray login
        = (RadosGatewayProcess::accessKey() + u':' + RadosGatewayProcess::secretKey()).toUtf8();
    if (sign) {
        curl_easy_setopt(curl, CURLOPT_AWS_SIGV4, "aws:amz:us-east-1:s3");
        curl_easy_setopt(curl, CURLOPT_USERPWD, login.constData());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }
    const CURLcode code = curl_easy_perform(curl);
    // A 403 or 404 is also CURLE_OK; error is filled only when the transfer itself failed.
    if (code == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    else
        reply.error = QString::fromUtf8(curl_easy_strerror(code));
    // libcurl does not copy the header list, so it must live until the transfer is over.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}

bool makeBucket(const QString &baseUrl, const QString &bucket)
{
    const long status = request(QStringLiteral("PUT"), baseUrl, u'/' + bucket, true).status;
    return status == 200 || status == 409; // 409: it is there already
}

} // namespace S3TestClient
