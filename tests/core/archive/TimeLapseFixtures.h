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

// What ffprobe reads from a video: codec, width, height, frame count (by decoding every
// frame) and duration in seconds, as "key=value" lines.
inline QHash<QString, QString> probe(const QString &video)
{
    QProcess p;
    p.start("ffprobe",
        {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
            "stream=codec_name,width,height,nb_read_frames,pix_fmt:format=duration", "-of",
            "default=noprint_wrappers=1", video});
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

} // namespace fixture
