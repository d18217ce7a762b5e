/*
 * Starts the user's program for one event and sees that run through to its end. run() builds a new
 * QProcess, and m_process being set is what marks a run as under way. onFinished() or
 * onStartFailed() reports the outcome, then endRun() clears that state. The timer m_limit sends
 * SIGTERM and starts m_grace, which sends SIGKILL. Blocking waits can deliver finished() from
 * within, so m_process may be empty when they return.
 */
#include "HookRunner.h"

#include "program/Profile.h"

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

HookRunner::HookRunner(const QString &event, const QString &kind, QObject *parent)
    : QObject(parent)
    , m_event(event)
    , m_kind(kind)
{
    m_limit.setSingleShot(true);
    m_grace.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        signalGroup(SIGTERM);
        m_grace.start(GraceMs);
    });
    connect(&m_grace, &QTimer::timeout, this, [this] { signalGroup(SIGKILL); });
}

HookRunner::~HookRunner()
{
    if (!m_process)
        return;
    // The waits below emit finished(). Still connected, that would run onFinished(), which empties
    // m_process while it is in use here and emits signals from an object being destroyed.
    m_process->disconnect(this);
    signalGroup(SIGTERM);
    if (!m_process->waitForFinished(GraceMs)) {
        signalGroup(SIGKILL);
        m_process->waitForFinished(GraceMs);
    }
}

void HookRunner::setCommand(const HookCommand &command, int timeLimitSeconds)
{
    m_command = command;
    // A limit of 0 or less becomes 1 s, as a timer of 0 ms would end the program almost as soon as
    // it started.
    m_timeLimitSeconds = qMax(1, timeLimitSeconds);
}

bool HookRunner::run(const QString &picturePath, const QDateTime &time)
{
    if (!m_command.isSet())
        return false;
    if (m_process) {
        emit statusLine(
            QStringLiteral("%1 is still running: not started again for this event").arg(who()));
        return false;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(m_command.program.trimmed());
    m_process->setArguments(m_command.arguments);
    m_process->setProcessEnvironment(environment(picturePath, time));
    // A program that reads its input gets end of file at once instead of waiting for it until the
    // time limit.
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    // Its own process group, so that the time limit reaches what the program started.
    m_process->setChildProcessModifier([] { ::setpgid(0, 0); });
    m_firstError.clear();
    m_errorLineComplete = m_timedOut = false;
    connect(m_process.get(), &QProcess::readyReadStandardError, this, &HookRunner::readErrors);
    connect(m_process.get(), &QProcess::finished, this, &HookRunner::onFinished);
    m_process->start();
    // Blocks until the start has succeeded or failed, so that the return value is definite. A
    // failed start emits no finished(), so onStartFailed() has to end the run.
    if (!m_process->waitForStarted(-1)) {
        onStartFailed();
        return false;
    }
    m_limit.start(m_timeLimitSeconds * 1000);
    return true;
}

QProcessEnvironment HookRunner::environment(const QString &picturePath, const QDateTime &time) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VUESTREL_EVENT"), m_kind);
    env.insert(QStringLiteral("VUESTREL_PICTURE"), picturePath);
    // ISODate writes an offset only for a time that carries one: 14:05 local time at UTC+2 becomes
    // "...T14:05:00+02:00", not a bare "...T14:05:00".
    env.insert(QStringLiteral("VUESTREL_TIME"),
        time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate));
    env.insert(QStringLiteral("VUESTREL_PROFILE"),
        Profile::isDefault() ? QStringLiteral("default") : Profile::name());
    return env;
}

// Only the first line is kept, and only so much of it; the rest is read and dropped, so
// that a program printing megabytes costs no memory.
void HookRunner::readErrors()
{
    const QByteArray chunk = m_process->readAllStandardError();
    if (m_errorLineComplete)
        return;
    const qsizetype end = chunk.indexOf('\n');
    // A chunk may end anywhere: "no su" and then "ch file\nmore" join to "no such file", and the
    // line break closes the line.
    m_firstError += chunk.left(end < 0 ? chunk.size() : end);
    m_errorLineComplete = end >= 0 || m_firstError.size() >= LongestErrorLine;
    m_firstError.truncate(LongestErrorLine);
}

void HookRunner::onFinished(int exitCode, QProcess::ExitStatus status)
{
    readErrors();
    const QString detail = QString::fromLocal8Bit(m_firstError).trimmed();
    const QString reason = detail.isEmpty() ? QString() : QStringLiteral(": ") + detail;
    // Tested first, because a program ended by SIGTERM also counts as CrashExit, and one that
    // catches it may exit with any status.
    if (m_timedOut)
        emit statusLine(QStringLiteral("%1 was stopped after its time limit of %2 s")
                            .arg(who())
                            .arg(m_timeLimitSeconds));
    else if (status == QProcess::CrashExit)
        emit statusLine(QStringLiteral("%1 was ended by a signal%2").arg(who(), reason));
    else if (exitCode != 0)
        emit statusLine(
            QStringLiteral("%1 ended with status %2%3").arg(who()).arg(exitCode).arg(reason));
    endRun();
}

void HookRunner::onStartFailed()
{
    // errorString() belongs to m_process, so the line must go out before endRun() lets go of it.
    emit statusLine(
        QStringLiteral("%1 could not be started: %2").arg(who(), m_process->errorString()));
    endRun();
}

void HookRunner::signalGroup(int signal)
{
    const pid_t pid = pid_t(m_process ? m_process->processId() : 0);
    // Needed before kill(): a pid of 0 would address this program's own process group.
    if (pid <= 0)
        return;
    if (::kill(-pid, signal) != 0)
        ::kill(pid, signal); // it left its group, or never got one
}

void HookRunner::endRun()
{
    // A timer left running would signal the next run, if that starts before it fires.
    m_limit.stop();
    m_grace.stop();
    m_process.release()->deleteLater(); // it may be inside its own signal now
    // Comes last, with m_process already empty, so a slot may call run() straight away.
    emit runFinished();
}

void HookRunner::waitForFinished()
{
    if (!m_process)
        return;
    // remainingTime() is -1 for a stopped timer, which waitForFinished() would take as no limit;
    // qMax makes it 0.
    if (m_process->waitForFinished(qMax(0, m_limit.remainingTime())))
        return;
    // No event loop runs during the wait, so m_limit cannot fire and its steps are done by hand.
    m_timedOut = true;
    signalGroup(SIGTERM);
    if (m_process && !m_process->waitForFinished(GraceMs)) {
        signalGroup(SIGKILL);
        if (m_process)
            m_process->waitForFinished(GraceMs);
    }
}

QString HookRunner::who() const
{
    return QStringLiteral("The program %1 (%2)").arg(m_event, m_command.program.trimmed());
}
