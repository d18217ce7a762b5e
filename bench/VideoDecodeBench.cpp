// Cost per frame of turning what a camera delivers into the picture the live view shows:
// 640 x 480 YUYV (the common uncompressed mode) and 1280 x 720 MJPEG (the common HD mode).
#include "video/FrameDecoder.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <linux/videodev2.h>

namespace {

// A frame with some detail, so the JPEG is not trivially small.
QImage scene(QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    QPainter painter(&image);
    // Hue moves 48 degrees per 16-pixel stripe and wraps at 360, so the colours repeat after 15
    // stripes, at x = 240.
    for (int x = 0; x < size.width(); x += 16)
        painter.fillRect(x, 0, 16, size.height(), QColor::fromHsv((x * 3) % 360, 200, 230));
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QStringLiteral("01:46:22 213"));
    return image;
}

// Packs each pair of pixels into four bytes: luma, chroma, luma, chroma. Both chroma bytes hold
// the neutral 128, so the decoded picture is grey. The width must be even, because the loop reads
// the pixel at x + 1. At 640 x 480 this makes 1280 bytes a row and 614,400 in all.
QByteArray yuyv(const QImage &rgb)
{
    QByteArray bytes;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); x += 2) {
            const QColor a = rgb.pixelColor(x, y);
            const QColor b = rgb.pixelColor(x + 1, y);
            auto luma = [](const QColor &c) {
                return char(0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue());
            };
            bytes.append(luma(a)).append(char(128)).append(luma(b)).append(char(128));
        }
    }
    return bytes;
}

// An MJPEG stream is a series of JPEG pictures, so a single saved JPEG serves as a frame.
QByteArray mjpeg(const QImage &rgb)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    rgb.save(&buffer, "JPEG", 80);
    return bytes;
}

void decodeFrames(benchmark::State &state, quint32 format, QSize size, const QByteArray &bytes)
{
    // YUYV has a fixed row length, two bytes per pixel (1280 for a width of 640). Compressed data
    // has none, hence the 0 for MJPEG.
    const FrameLayout layout{
        format, size, format == V4L2_PIX_FMT_YUYV ? size.width() * 2 : 0, quint32(bytes.size())};
    for (auto _ : state) {
        auto image = FrameDecoder::decode(
            reinterpret_cast<const uchar *>(bytes.constData()), std::size_t(bytes.size()), layout);
        if (!image)
            state.SkipWithError("frame did not decode");
        benchmark::DoNotOptimize(image);
    }
}

void BM_Yuyv640x480(benchmark::State &state)
{
    const QSize size(640, 480);
    // The frame is drawn and packed while the arguments are evaluated, before the timed loop
    // starts, so the slow per-pixel reads are not measured.
    decodeFrames(state, V4L2_PIX_FMT_YUYV, size, yuyv(scene(size)));
}
BENCHMARK(BM_Yuyv640x480)->Unit(benchmark::kMillisecond);

void BM_Mjpeg1280x720(benchmark::State &state)
{
    const QSize size(1280, 720);
    decodeFrames(state, V4L2_PIX_FMT_MJPEG, size, mjpeg(scene(size)));
}
BENCHMARK(BM_Mjpeg1280x720)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must exist before the benchmarks run, since scene() draws text and Qt's fonts need the
    // application object.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
