#pragma once

#include <QObject>
#include <QTemporaryDir>

// The user's programs after an event, run for real: small shell scripts that write what they
// were given, fail, print too much or never end.
class HookRunnerTest : public QObject
{
    Q_OBJECT
private slots:
    void givesTheEventInItsEnvironment();
    void failuresAreReportedInOneLine_data();
    void failuresAreReportedInOneLine();
    void timeLimitEndsTheWholeGroup_data();
    void timeLimitEndsTheWholeGroup();
    void oneRunAtATime();
    void settingsKeepArgumentsAsTheyAre();

private:
    QTemporaryDir m_dir;
};
