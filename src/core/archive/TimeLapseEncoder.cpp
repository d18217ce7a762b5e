#include "TimeLapseEncoder.h"

#include "TimeLapseFrames.h"
#include "VideoWriter.h"

#include "files/PartFile.h"

#include <QFile>
#include <QFileInfo>

#include <new>
#include <system_error>

TimeLapseEncoder::Result TimeLapseEncoder::encode(
    const Request &request, const std::atomic<bool> &cancel, const ProgressReport &progress)
{
    const QString temporary = PartFile::pathFor(request.output);
    Result result;
    try {
        removeStaleTemporaries(request.output);
        result = run(request, temporary, cancel, progress);
        if (result.ok() && !PartFile::replace(temporary, request.output))
            result.error = QStringLiteral("Cannot write %1").arg(request.output);
    } catch (const std::bad_alloc &) {
        result = {};
        result.error = QStringLiteral("Not enough memory to make the video");
    } catch (const std::system_error &) { // no thread to decode on
        result = {};
        result.error = QStringLiteral("Not enough memory to make the video");
    }
    if (!result.ok())
        QFile::remove(temporary);
    result.error.replace(temporary, request.output); // the name the user knows
    return result;
}

// Only the shapes of our own videos' temporary files, ".NAME.mp4.PID.part" and
// ".NAME.webm.PID.part", whatever NAME: a run killed for any output in this folder left it.
void TimeLapseEncoder::removeStaleTemporaries(const QString &output)
{
    PartFile::removeStale(
        QFileInfo(output).path(), {QStringLiteral(".mp4"), QStringLiteral(".webm")});
}

// Pictures are decoded on another thread a few frames ahead; this one encodes.
TimeLapseEncoder::Result TimeLapseEncoder::run(const Request &request, const QString &temporary,
    const std::atomic<bool> &cancel, const ProgressReport &progress) const
{
    Result result;
    VideoWriter writer;
    TimeLapseFrames frames(request.pictures, 3, m_read);
    const qint64 total = request.pictures.size();
    for (qint64 i = 0; i < total; ++i) {
        if (cancel.load()) {
            result.cancelled = true;
            return result;
        }
        const TimeLapseFrames::Next next = frames.next();
        if (next.failed)
            result.error = QStringLiteral("Not enough memory to decode the pictures");
        else if (!next.frame)
            ++result.skipped;
        else if ((result.error = write(request, temporary, frames, next.frame, writer)).isEmpty())
            ++result.frames;
        if (!result.error.isEmpty())
            return result;
        if (progress)
            progress({i + 1, total});
    }
    if (result.frames == 0)
        result.error = QStringLiteral("None of the %1 pictures could be read").arg(total);
    else
        result.error = writer.finish();
    return result;
}

// The first frame opens the video, in the size the frames have.
QString TimeLapseEncoder::write(const Request &request, const QString &temporary,
    TimeLapseFrames &frames, AVFrame *frame, VideoWriter &writer)
{
    QString problem;
    if (!writer.isOpen())
        problem = writer.open(temporary, request.format, frames.size(), request.fps);
    if (problem.isEmpty())
        problem = writer.write(frame);
    frames.giveBack(frame);
    return problem;
}
