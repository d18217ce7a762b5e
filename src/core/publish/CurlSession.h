#pragma once

#include "TransferResult.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <curl/curl.h>

#include <memory>
#include <utility>

// One libcurl easy handle and the connection it keeps between transfers. Owns the option
// strings and lists it hands to libcurl, and turns libcurl's failures into TransferResults.
class CurlSession
{
public:
    CurlSession();
    ~CurlSession();
    CurlSession(const CurlSession &) = delete;
    CurlSession &operator=(const CurlSession &) = delete;

    bool isValid() const { return m_handle != nullptr; }
    template<typename T> void set(CURLoption option, T value)
    {
        curl_easy_setopt(m_handle, option, value);
    }
    void setText(CURLoption option, const QString &text);
    void setCommands(CURLoption option, const QStringList &commands);
    // Checks the server's certificate and name against the system's trust store, or the one
    // SSL_CERT_FILE / SSL_CERT_DIR name.
    void verifyPeer();

    // Runs one transfer. On failure the reason starts with `what` and has every occurrence
    // of `secret` masked, whatever libcurl or the server put into it.
    TransferResult perform(const QString &what, const QString &secret);
    long replyCode() const;
    // The last FTP command of the last transfer, without its argument ("RNTO"), and the reply
    // code the server gave to it (0 when none came). libcurl reports a failed quote command
    // only as "a quote command failed"; this tells which one.
    QString lastCommand() const { return m_lastCommand; }
    long lastCommandReply() const { return m_lastCommandReply; }
    // The server's own words in its last reply of the last transfer ("553 Prohibited file
    // name: x"), which say more than any code: why a login needs TLS, which name it refuses.
    QString lastReplyText() const { return m_lastReplyText; }
    // The last reply the server gave to a command of the last transfer, starting with its
    // code ("500 Unknown SITE command"); empty when that command was not sent or not answered.
    QString replyTo(const QString &commandLine) const;

private:
    struct SlistFree
    {
        void operator()(curl_slist *list) const { curl_slist_free_all(list); }
    };

    static size_t discard(char *data, size_t size, size_t count, void *);
    static int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *session);

    void noteReply(const QByteArray &line);

    CURL *m_handle = nullptr;
    QString m_lastCommand;
    long m_lastCommandReply = 0;
    QString m_lastReplyText;
    bool m_replyComplete = true; // the next reply line starts a new reply
    QList<std::pair<QString, QString>> m_replies; // command line without argument secrets → reply
    char m_errorText[CURL_ERROR_SIZE] = {};
    std::unique_ptr<curl_slist, SlistFree> m_quote;
    std::unique_ptr<curl_slist, SlistFree> m_postQuote;
};
