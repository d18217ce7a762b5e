#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class TimeLapseFrames;
class VideoWriter;
struct AVFrame;

// Turns archived pictures into a video, one picture per frame. The first readable picture
// sets the video's size; pictures of another size are scaled to fit and letterboxed. A
// damaged picture, or one larger than TimeLapseFrames takes, is skipped and counted. The
// video is written under a temporary name beside the output and renamed only when
// complete, so a failed or cancelled run leaves no file and never replaces an earlier
// video with half of one; running out of memory is such a failure, not a crash. The
// temporary files of runs that were killed are removed when the next run starts.
class TimeLapseEncoder
{
public:
    using Reader = std::function<QByteArray(const QString &path)>;

    struct Request
    {
        QStringList pictures; // in order
        QString output;
        QString format = QStringLiteral("mp4"); // or "webm"
        int fps = 24;
    };
    struct Progress
    {
        qint64 done = 0; // pictures handled, skipped ones included
        qint64 total = 0;
    };
    struct Result
    {
        qint64 frames = 0;
        qint64 skipped = 0; // damaged, unreadable or too large pictures
        bool cancelled = false;
        QString error; // empty on success (and on cancel)

        bool ok() const { return error.isEmpty() && !cancelled; }
    };
    using ProgressReport = std::function<void(const Progress &)>;

    // Runs on the calling thread until done; cancel may be set from any thread.
    Result encode(const Request &request, const std::atomic<bool> &cancel,
        const ProgressReport &progress = {});

    // How the pictures are read; replaceable in tests to fail as a full memory would.
    void setReader(Reader read) { m_read = std::move(read); }

private:
    Result run(const Request &request, const QString &temporary, const std::atomic<bool> &cancel,
        const ProgressReport &progress) const;
    static void removeStaleTemporaries(const QString &output);
    static QString write(const Request &request, const QString &temporary, TimeLapseFrames &frames,
        AVFrame *frame, VideoWriter &writer);

    Reader m_read;
};
