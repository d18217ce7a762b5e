/*
 * Runs the Python camera script as a child process and learns its port from a "PORT n" line on its
 * standard output. The constructor blocks until that line comes, the child exits or 20 seconds
 * pass. Later calls steer the child by signals, and restart() passes the stored port back to the
 * script.
 */
#include "CameraServerProcess.h"

#include <QDeadlineTimer>

#include <csignal>

CameraServerProcess::CameraServerProcess(const QString &kind, const QStringList &arguments)
    : m_kind(kind)
    , m_arguments(arguments)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start(arguments);
}

CameraServerProcess::~CameraServerProcess()
{
    resume();
    kill();
}

bool CameraServerProcess::start(const QStringList &arguments)
{
    m_process.start(QStringLiteral("/usr/bin/python3"),
        QStringList{QStringLiteral(VD_TEST_SUPPORT "/camera_server.py"), m_kind} + arguments);
    const QDeadlineTimer deadline(20000);
    quint16 port = 0;
    // Port 0 means not announced yet. The state check ends the wait early when the script dies,
    // and canReadLine() leaves a half-written line for the next round.
    while (port == 0 && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(200);
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            if (line.startsWith(QStringLiteral("PORT ")))
                port = quint16(line.mid(5).toUInt());
        }
    }
    if (port == 0)
        m_failure = QStringLiteral("camera server did not start: ") + m_process.errorString();
    else
        m_port = port;
    return port != 0;
}

QString CameraServerProcess::url(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(m_kind).arg(m_port).arg(path);
}

void CameraServerProcess::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // restart() needs the same port again, so the old process has to be gone first.
    m_process.waitForFinished(5000);
}

bool CameraServerProcess::restart()
{
    kill();
    // The port was the first one's: asked for again by number.
    return start(m_arguments + QStringList{QStringLiteral("--port"), QString::number(m_port)});
}

void CameraServerProcess::pause()
{
    ::kill(pid_t(m_process.processId()), SIGSTOP);
}

void CameraServerProcess::resume()
{
    // Without a child processId() is 0, and signalling 0 would reach the test's own process group.
    if (m_process.state() != QProcess::NotRunning)
        ::kill(pid_t(m_process.processId()), SIGCONT);
}

void CameraServerProcess::halveThePicture()
{
    ::kill(pid_t(m_process.processId()), SIGUSR1);
}
