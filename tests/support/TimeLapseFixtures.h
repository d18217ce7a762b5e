#pragma once

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>

namespace fixture {

// A picture as the archive holds it: a JPEG named and dated by the default pattern, its
// colour changing from one picture to the next.
inline QString archivedPicture(const QString &root, const QDateTime &taken, QSize size, int n)
{
    const QString path
        = QDir(root).filePath(taken.toString(QStringLiteral("yyyy/MM/dd/HHmmss")) + ".jpg");
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 7) % 360, 200, 220));
    QPainter(&image).fillRect(0, 0, size.width() / 4, size.height(), Qt::white);
    if (!image.save(path, "JPEG", 90))
        return {};
    QFile f(path);
    f.open(QIODevice::Append);
    f.setFileTime(taken, QFileDevice::FileModificationTime);
    return path;
}

// A file that claims to be a JPEG and is not one.
inline QString damagedPicture(const QString &root, const QDateTime &taken)
{
    const QString path
        = QDir(root).filePath(taken.toString(QStringLiteral("yyyy/MM/dd/HHmmss")) + ".jpg");
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("\xff\xd8\xff\xe0 cut short", 15));
    f.flush();
    f.setFileTime(taken, QFileDevice::FileModificationTime);
    return path;
}

// A real JPEG whose frame header (SOF) claims another size, as a hostile file would: a
// header read finds the claimed size, and decoding it would allocate for that size.
inline QString forgedPicture(const QString &root, const QDateTime &taken, QSize claimed)
{
    const QString path = archivedPicture(root, taken, QSize(160, 120), 0);
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadWrite))
        return {};
    QByteArray bytes = f.readAll();
    const qsizetype sof = bytes.indexOf(QByteArray("\xff\xc0", 2));
    if (sof < 0 || sof + 9 > bytes.size())
        return {};
    bytes[sof + 5] = char(claimed.height() >> 8);
    bytes[sof + 6] = char(claimed.height() & 0xff);
    bytes[sof + 7] = char(claimed.width() >> 8);
    bytes[sof + 8] = char(claimed.width() & 0xff);
    f.seek(0);
    f.write(bytes);
    f.flush();
    f.setFileTime(taken, QFileDevice::FileModificationTime);
    return path;
}

// What ffprobe reads from a video: codec, width, height, frame count (by decoding every
// frame), pixel format, range and colour space, and duration in seconds.
inline QHash<QString, QString> probe(const QString &video)
{
    QProcess p;
    p.start("ffprobe",
        {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
            "stream=codec_name,width,height,nb_read_frames,pix_fmt,color_range,color_space:"
            "format=duration",
            "-of", "default=noprint_wrappers=1", video});
    p.waitForFinished(120000);
    QHash<QString, QString> out;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            out.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return out;
}

// One frame of a video, decoded by ffmpeg.
inline QImage frameOf(const QString &video, int index, const QString &folder)
{
    const QString png = QDir(folder).filePath(QStringLiteral("frame%1.png").arg(index));
    QProcess p;
    p.start("ffmpeg",
        {"-v", "error", "-y", "-i", video, "-vf", QStringLiteral("select=eq(n\\,%1)").arg(index),
            "-frames:v", "1", png});
    p.waitForFinished(120000);
    return QImage(png);
}

// Moving test pictures from ffmpeg, as JPEGs of the given layout (ffmpeg's yuvj420p,
// yuvj422p or yuvj444p, or gray), named 001.jpg, 002.jpg, … in folder.
inline QStringList testPictures(const QString &folder, const QString &layout, int count)
{
    QDir().mkpath(folder);
    const bool gray = layout == QLatin1String("gray");
    QProcess p;
    p.start("ffmpeg",
        {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=24", "-frames:v",
            QString::number(count), "-pix_fmt", gray ? "yuvj444p" : layout, "-q:v", "2",
            QDir(folder).filePath("%03d.jpg")});
    p.waitForFinished(120000);
    QStringList pictures;
    for (int i = 1; i <= count; ++i) {
        const QString path
            = QDir(folder).filePath(QStringLiteral("%1.jpg").arg(i, 3, 10, QChar('0')));
        // ffmpeg writes no grey JPEG; Qt does, from a grey image.
        if (gray && !QImage(path).convertToFormat(QImage::Format_Grayscale8).save(path, "JPEG", 95))
            return {};
        pictures << path;
    }
    return pictures;
}

// The reference: the ffmpeg command that makes a time-lapse of the JPEGs in folder.
inline bool ffmpegTimeLapse(const QString &folder, const QString &video)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start("ffmpeg",
        {"-v", "error", "-y", "-framerate", "24", "-pattern_type", "glob", "-i", "*.jpg", "-c:v",
            "libx264", "-pix_fmt", "yuv420p", video});
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

// The first frame of a video as its Y, U and V planes, exactly as stored (4:2:0).
inline QByteArray rawFirstFrame(const QString &video)
{
    QProcess p;
    p.start("ffmpeg",
        {"-v", "error", "-i", video, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "yuv420p",
            "-"});
    p.waitForFinished(120000);
    return p.readAllStandardOutput();
}

} // namespace fixture
