#pragma once

#include "HookOptions.h"

#include <QDateTime>
#include <QObject>
#include <QProcess>
#include <QTimer>

#include <memory>

// Runs the user's program for one kind of event, at most one run at a time: an event that
// comes while the last run is still going is skipped, and a line says so. The program gets
// its own process group, so that the time limit ends whatever it started as well; its
// output is not kept, except the first line of its errors for the status line.
class HookRunner : public QObject
{
    Q_OBJECT
public:
    // `event` names the event in the status lines ("after capture") and, as `kind`, in the
    // program's environment ("capture").
    HookRunner(const QString &event, const QString &kind, QObject *parent = nullptr);
    ~HookRunner() override; // a run still going is ended

    void setCommand(const HookCommand &command, int timeLimitSeconds);
    const HookCommand &command() const { return m_command; }

    // Starts the program for one event; false when it does not run (nothing set, the last
    // run still going, or it could not start: then a line says why).
    bool run(const QString &picturePath, const QDateTime &time);
    bool isRunning() const { return m_process != nullptr; }
    // For a command that is about to end: waits for the run under way, within its time limit.
    void waitForFinished();

    static constexpr int GraceMs = 3000; // between SIGTERM and SIGKILL
    static constexpr int LongestErrorLine = 300;

signals:
    void statusLine(const QString &line);
    void runFinished();

private:
    QProcessEnvironment environment(const QString &picturePath, const QDateTime &time) const;
    void readErrors();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onStartFailed();
    void signalGroup(int signal);
    void endRun();
    QString who() const;

    QString m_event;
    QString m_kind;
    HookCommand m_command;
    int m_timeLimitSeconds = 30;
    std::unique_ptr<QProcess> m_process;
    QTimer m_limit;
    QTimer m_grace;
    QByteArray m_firstError;
    bool m_errorLineComplete = false;
    bool m_timedOut = false;
};
