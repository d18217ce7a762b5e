#include "TimeLapseFramesTest.h"

#include "archive/TimeLapseFrames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// A JPEG of one grey level (Qt writes 4:2:0, the layout decoded straight into a frame).
QString greyPicture(const QString &path, QSize size, int level)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(level, level, level));
    return image.save(path, "JPEG", 100) ? path : QString();
}

// The mean of a frame's brightness plane.
double meanLuma(const AVFrame *frame)
{
    qint64 sum = 0;
    for (int y = 0; y < frame->height; ++y) {
        for (int x = 0; x < frame->width; ++x)
            sum += frame->data[0][std::ptrdiff_t(y) * frame->linesize[0] + x];
    }
    return double(sum) / (qint64(frame->width) * frame->height);
}

} // namespace

// More pictures than frames decoded ahead, taken one at a time as an encoder would:
// each arrives in its place, damaged and missing pictures as empty places, levels
// turned into video's (black 16, white 235), a picture of another size in the frame's.
void TimeLapseFramesTest::framesInOrder()
{
    QTemporaryDir dir;
    const QList<int> levels{0, 255, 128, -1, 64, 192, -2, 32, 255, 0};
    QStringList pictures;
    for (int i = 0; i < levels.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("%1.jpg").arg(i));
        if (levels[i] == -1) {
            QFile damaged(path);
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write("\xff\xd8\xff\xe0 cut short");
        } else if (levels[i] >= 0) {
            const QSize size = i == 7 ? QSize(320, 240) : QSize(64, 48);
            QVERIFY(!greyPicture(path, size, levels[i]).isEmpty());
        } // -2: a picture that went missing
        pictures << path;
    }
    TimeLapseFrames frames(pictures, 2);
    for (int i = 0; i < levels.size(); ++i) {
        const TimeLapseFrames::Next next = frames.next();
        QVERIFY(!next.end);
        if (levels[i] < 0) {
            QVERIFY2(!next.frame, qPrintable(QString::number(i)));
            continue;
        }
        QVERIFY2(next.frame, qPrintable(QString::number(i)));
        QCOMPARE(QSize(next.frame->width, next.frame->height), QSize(64, 48));
        QCOMPARE(frames.size(), QSize(64, 48));
        // The nearest video level: a flat grey picture decodes to its own level exactly.
        const double expected = std::round(16 + levels[i] * 219.0 / 255);
        QVERIFY2(qAbs(meanLuma(next.frame) - expected) < 0.25,
            qPrintable(QStringLiteral("picture %1: %2, not %3")
                           .arg(i)
                           .arg(meanLuma(next.frame))
                           .arg(expected)));
        QVERIFY(qAbs(next.frame->data[1][0] - 128) <= 1); // grey has no colour
        frames.giveBack(next.frame);
    }
    QVERIFY(frames.next().end);
    QVERIFY(frames.next().end);
}

// An encoder that stops after one frame, holding it, while the decoding waits for a free
// frame: going away stops the decoding at once, not after every picture.
void TimeLapseFramesTest::stopsWithoutTakingEveryFrame()
{
    QTemporaryDir dir;
    const QString one = greyPicture(dir.filePath("one.jpg"), QSize(640, 480), 100);
    QVERIFY(!one.isEmpty());
    QElapsedTimer clock;
    clock.start();
    {
        TimeLapseFrames frames(QStringList(20000, one), 2); // over 10 s of decoding
        QVERIFY(frames.next().frame);
        QTest::qWait(50); // the decoding fills its other frame and waits
    }
    QVERIFY2(clock.elapsed() < 5000, "the decoding went on through the pictures");
}
