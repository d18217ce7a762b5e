#include "CurlSession.h"

#include <algorithm>
#include <mutex>

namespace {

void initialiseLibcurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A password of a few letters would turn a mask into a giveaway of which letters they are,
// and such a password is no secret anyway; longer ones are masked wherever they show up.
QString masked(QString text, const QString &secret)
{
    if (secret.size() >= 4)
        text.replace(secret, QStringLiteral("********"));
    return text;
}

} // namespace

CurlSession::CurlSession()
{
    initialiseLibcurlOnce();
    m_handle = curl_easy_init();
    if (!m_handle)
        return;
    set(CURLOPT_ERRORBUFFER, m_errorText);
    set(CURLOPT_NOSIGNAL, 1L); // runs on worker threads: no SIGALRM for time-outs
    // Nothing is downloaded, but asking for a file's size makes libcurl write header-like
    // lines ("Content-Length: ...") as if it were; those must not reach standard output.
    set(CURLOPT_WRITEFUNCTION, &CurlSession::discard);
    set(CURLOPT_HEADERFUNCTION, &CurlSession::discard);
    // The exchange goes to onDebug, never to standard error.
    set(CURLOPT_DEBUGFUNCTION, &CurlSession::onDebug);
    set(CURLOPT_DEBUGDATA, this);
    set(CURLOPT_VERBOSE, 1L);
}

size_t CurlSession::discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// The password is the argument of PASS: only the verb of that command is kept.
int CurlSession::onDebug(CURL *, curl_infotype type, char *data, size_t size, void *session)
{
    auto *self = static_cast<CurlSession *>(session);
    const QByteArray line = QByteArray(data, qsizetype(std::min<size_t>(size, 512))).trimmed();
    if (type == CURLINFO_HEADER_OUT) {
        self->m_lastCommand = QString::fromLatin1(line.left(line.indexOf(' ')));
        self->m_lastCommandReply = 0;
        const QString kept = self->m_lastCommand.compare(u"PASS", Qt::CaseInsensitive) == 0
            ? self->m_lastCommand
            : QString::fromUtf8(line);
        self->m_replies.append({kept, QString()});
        self->m_replyComplete = true;
    } else if (type == CURLINFO_HEADER_IN) {
        self->noteReply(line);
    }
    return 0;
}

// A reply may run over several lines ("530-First" ... "530 Last"); its text is all of them.
void CurlSession::noteReply(const QByteArray &line)
{
    if (line.size() < 3)
        return;
    const QString text = QString::fromUtf8(line);
    const bool coded = line.size() >= 4 && (line.at(3) == '-' || line.at(3) == ' ');
    if (m_replyComplete)
        m_lastReplyText = text.left(3) + u' ' + text.mid(4);
    else
        m_lastReplyText
            += u' ' + (coded && text.left(3) == m_lastReplyText.left(3) ? text.mid(4) : text);
    m_replyComplete = line.size() == 3 || line.at(3) == ' ';
    if (!m_replyComplete)
        return;
    m_lastCommandReply = line.left(3).toLong();
    if (!m_replies.isEmpty() && m_replies.last().second.isEmpty())
        m_replies.last().second = m_lastReplyText;
}

QString CurlSession::replyTo(const QString &commandLine) const
{
    for (auto it = m_replies.crbegin(); it != m_replies.crend(); ++it)
        if (it->first == commandLine)
            return it->second;
    return QString();
}

CurlSession::~CurlSession()
{
    if (m_handle)
        curl_easy_cleanup(m_handle); // says QUIT and closes the connection
}

void CurlSession::setText(CURLoption option, const QString &text)
{
    // libcurl copies string options, so a temporary is enough.
    curl_easy_setopt(m_handle, option, text.isNull() ? nullptr : text.toUtf8().constData());
}

void CurlSession::setCommands(CURLoption option, const QStringList &commands)
{
    curl_slist *list = nullptr;
    for (const QString &command : commands)
        list = curl_slist_append(list, command.toUtf8().constData());
    curl_easy_setopt(m_handle, option, list);
    // libcurl keeps the pointer, not a copy: the list lives until the next one replaces it.
    (option == CURLOPT_QUOTE ? m_quote : m_postQuote).reset(list);
}

// libcurl has its own idea of the trust store; honour the variables OpenSSL users set.
void CurlSession::verifyPeer()
{
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (const QString bundle = qEnvironmentVariable("SSL_CERT_FILE"); !bundle.isEmpty())
        setText(CURLOPT_CAINFO, bundle);
    if (const QString folder = qEnvironmentVariable("SSL_CERT_DIR"); !folder.isEmpty())
        setText(CURLOPT_CAPATH, folder);
}

long CurlSession::replyCode() const
{
    long code = 0;
    curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

TransferResult CurlSession::perform(const QString &what, const QString &secret)
{
    m_errorText[0] = '\0';
    m_lastCommand.clear();
    m_lastCommandReply = 0;
    m_lastReplyText.clear();
    m_replyComplete = true;
    m_replies.clear();
    const CURLcode code = curl_easy_perform(m_handle);
    if (code == CURLE_OK)
        return TransferResult::success();
    QString reason = QString::fromUtf8(curl_easy_strerror(code));
    const QString detail = QString::fromUtf8(m_errorText).trimmed();
    if (!detail.isEmpty() && detail != reason)
        reason += QStringLiteral(": ") + detail;
    const long reply = replyCode();
    const QString codes = reply > 0
        ? QStringLiteral("server reply %1, libcurl error %2").arg(reply).arg(int(code))
        : QStringLiteral("libcurl error %1").arg(int(code));
    TransferResult result = TransferResult::failure(
        masked(QStringLiteral("%1: %2 (%3)").arg(what, reason, codes), secret), int(code), reply);
    // Only a refusal explains a failure; "226 Transfer complete" before a time-out does not.
    if (m_lastReplyText.size() > 4 && m_lastReplyText.front() >= u'4')
        result.serverText = masked(m_lastReplyText, secret);
    if (!result.serverText.isEmpty())
        result.error += QStringLiteral(". The server said: \"%1\"").arg(result.serverText);
    return result;
}
