/*
 * Takes one time-lapse from parsed options to an exit status: it checks the archive folder, picks
 * the pictures by day range, encodes them and prints the outcome. The encoder is handed the stop
 * flag and a callback to report(), which draws the progress bar.
 */
#include "TimeLapseCommand.h"

#include "StopSignal.h"

#include "program/DisplayText.h"

#include "archive/TimeLapseSelection.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace {

void printLine(FILE *stream, const QString &line)
{
    std::fputs(DisplayText::escaped(line).toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// 65 gives 1:05; minutes do not roll over into hours, so 3700 gives 61:40.
QString minutesAndSeconds(qint64 seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

TimeLapseCommand::TimeLapseCommand(const TimeLapseCommandLine &line)
    : m_line(line)
    , m_terminal(::isatty(STDERR_FILENO) == 1)
{ }

int TimeLapseCommand::exec()
{
    if (!QFileInfo(m_line.archive).isDir()) {
        printLine(stderr, QStringLiteral("No archive folder at %1").arg(m_line.archive));
        return 1;
    }
    const QStringList pictures = choosePictures();
    if (pictures.isEmpty()) {
        printLine(stderr,
            QStringLiteral("No archived pictures in %1 for these days").arg(m_line.archive));
        return 1;
    }
    StopSignal stop; // only its flag is used: encoding never returns to an event loop
    m_clock.start();
    const TimeLapseEncoder::Result result
        = TimeLapseEncoder().encode({pictures, m_line.out, m_line.format, m_line.fps},
            StopSignal::flag(), [this](const TimeLapseEncoder::Progress &p) { report(p); });
    // The bar is drawn without a newline, so this keeps the message below off its line.
    if (m_terminal)
        std::fputc('\n', stderr);
    // Tested before ok(), so that an interruption ends with 130 and not with the general 1.
    if (result.cancelled) {
        printLine(stderr, QStringLiteral("Interrupted; no video was written"));
        return 130;
    }
    if (!result.ok()) {
        printLine(stderr, result.error);
        return 1;
    }
    printLine(stdout,
        QStringLiteral("%1 frames, %2 damaged pictures skipped: %3")
            .arg(result.frames)
            .arg(result.skipped)
            .arg(m_line.out));
    return 0;
}

QStringList TimeLapseCommand::choosePictures() const
{
    const QDateTime from
        = m_line.from ? QDateTime(*m_line.from, QTime(0, 0)) : QDateTime::fromMSecsSinceEpoch(0);
    // The last day counts whole, so the bound is the midnight after it: --to 2024-05-31 gives
    // 2024-06-01 00:00.
    const QDateTime to = m_line.to
        ? QDateTime(m_line.to->addDays(1), QTime(0, 0))
        : QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max() / 2);
    return TimeLapseSelection::pictures(m_line.archive, m_line.pattern, from, to, m_line.every);
}

// Redrawn at most five times a second: a terminal that is written to at every frame slows
// the encoding down.
void TimeLapseCommand::report(const TimeLapseEncoder::Progress &progress)
{
    const qint64 now = m_clock.elapsed();
    // The first call draws because m_lastDrawMs starts at -1000, and the last frame skips the 200
    // ms wait so that the bar ends full.
    if (!m_terminal || (now - m_lastDrawMs < 200 && progress.done < progress.total))
        return;
    m_lastDrawMs = now;
    std::fputs(
        ("\r" + progressBar(progress.done, progress.total, now)).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

QString TimeLapseCommand::progressBar(qint64 done, qint64 total, qint64 elapsedMs, int width)
{
    // With 120 of 300 done after 8000 ms and a width of 30, 12 marks are filled and 8000 * 180 /
    // 120 / 1000 = 12 seconds are left. A total of 0 gives a full bar, and 0 done gives no time
    // left, which avoids dividing by zero.
    const int filled = total > 0 ? int(done * width / total) : width;
    const qint64 left = done > 0 ? elapsedMs * (total - done) / done / 1000 : 0;
    return QStringLiteral("[%1%2] %3/%4  %5 left")
        .arg(QString(filled, u'#'), QString(width - filled, u' '))
        .arg(done)
        .arg(total)
        .arg(minutesAndSeconds(left));
}
