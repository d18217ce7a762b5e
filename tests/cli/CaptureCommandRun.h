#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Runs the built vuestrel-capture as a user would and gives back what it said.
namespace captureCommandRun {

struct Result
{
    int exitCode = -1;
    QStringList out;
    QStringList err;
};

// Outside the journal each status line starts with the local time, "2026-12-16 10:15:30 ".
inline const QRegularExpression Stamp(
    QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "));

inline QStringList rawLines(const QByteArray &bytes)
{
    return QString::fromLocal8Bit(bytes).split(u'\n', Qt::SkipEmptyParts);
}

// The lines without their time stamps: most tests look at what follows it, and
// journalLinesAreNotStamped at the stamp itself.
inline QStringList lines(const QByteArray &bytes)
{
    QStringList result = rawLines(bytes);
    for (QString &line : result)
        line.remove(Stamp);
    return result;
}

// The child reads the same settings file as this process, since it inherits the
// XDG_CONFIG_HOME that the test main set up.
inline QProcessEnvironment environment(const QString &video)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Qt warns on standard error without a runtime folder; the tests read that stream.
    static QTemporaryDir runtime;
    if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    if (video.isEmpty())
        env.remove(QStringLiteral("VUESTREL_VIDEO"));
    else
        env.insert(QStringLiteral("VUESTREL_VIDEO"), video);
    return env;
}

inline std::unique_ptr<QProcess> start(
    const QStringList &arguments, const QString &video = {}, const QProcessEnvironment &extra = {})
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = environment(video);
    env.insert(extra);
    process->setProcessEnvironment(env);
    process->start(QStringLiteral(CAPTURE_EXE), arguments);
    return process;
}

inline Result finish(QProcess &process)
{
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, {}, {QStringLiteral("did not end normally: ") + process.errorString()}};
    return {process.exitCode(), lines(process.readAllStandardOutput()),
        lines(process.readAllStandardError())};
}

inline Result capture(
    const QStringList &arguments, const QString &video = {}, const QProcessEnvironment &extra = {})
{
    return finish(*start(arguments, video, extra));
}

} // namespace captureCommandRun
