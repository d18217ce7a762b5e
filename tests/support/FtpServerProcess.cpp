/*
 * Starts the Python FTP server as a child process on a temporary folder and follows it through two
 * channels. Its standard output brings the port and one CONNECTED line per connection, gathered by
 * readLines(); the commands go to a log file that commands() reads afresh. The constructor blocks
 * until the port is known, the child exits or 15 seconds pass.
 */
#include "FtpServerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

FtpServerProcess::FtpServerProcess(const QStringList &extraArguments)
{
    // The login folder is made before the server is started with it.
    QDir(m_root.path()).mkpath(QStringLiteral("login"));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setWorkingDirectory(m_root.path()); // not the test's, which may go away first
    m_process.start(QStringLiteral("/usr/bin/python3"),
        QStringList{QStringLiteral(VD_TEST_SUPPORT "/ftp_server.py"), QStringLiteral("--root"),
            m_root.path(), QStringLiteral("--user"), user, QStringLiteral("--password"), password,
            QStringLiteral("--login-folder"), QStringLiteral("/login"),
            QStringLiteral("--command-log"), commandLogPath()}
            + extraArguments);
    const QDeadlineTimer deadline(15000);
    while (m_port == 0 && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(200);
        readLines();
    }
    if (m_port == 0)
        m_failure = QStringLiteral("FTP server did not start: ") + m_process.errorString();
}

FtpServerProcess::~FtpServerProcess()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

QString FtpServerProcess::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString FtpServerProcess::commandLogPath() const
{
    return m_scratch.filePath(QStringLiteral("commands.log"));
}

QStringList FtpServerProcess::commands() const
{
    QFile log(commandLogPath());
    // A log that cannot be opened, such as one not written yet, counts as no commands.
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

int FtpServerProcess::connections()
{
    // Gives a fresh CONNECTED line up to 100 ms to arrive; m_lines is never emptied, so the count
    // covers the server's whole life.
    m_process.waitForReadyRead(100);
    readLines();
    return int(m_lines.count(QStringLiteral("CONNECTED")));
}

void FtpServerProcess::readLines()
{
    while (m_process.canReadLine()) {
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("PORT ")))
            m_port = line.mid(5).toInt();
        else
            m_lines << line;
    }
}
