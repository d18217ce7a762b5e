#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A real pyftpdlib server on 127.0.0.1 for one test, on a port it picks itself. The user
// "cam" logs in to /login inside root(); the server's / is root() itself.
class FtpServerProcess
{
public:
    static constexpr const char *user = "cam";
    static constexpr const char *password = "cam-password-4711";

    explicit FtpServerProcess(const QStringList &extraArguments = {});
    ~FtpServerProcess();

    bool isRunning() const { return m_port > 0; }
    QString failure() const { return m_failure; }
    QString address() const; // "127.0.0.1:<port>"
    qint64 pid() const { return m_process.processId(); }
    QString root() const { return m_root.path(); }
    QString login() const { return m_root.filePath(QStringLiteral("login")); }
    int connections(); // control connections accepted so far
    QStringList commands() const; // command lines received so far, from every connection

private:
    void readLines();
    QString commandLogPath() const;

    QTemporaryDir m_root;
    QTemporaryDir m_scratch; // outside root(), which the tests compare file by file
    QProcess m_process;
    QStringList m_lines;
    int m_port = 0;
    QString m_failure;
};
