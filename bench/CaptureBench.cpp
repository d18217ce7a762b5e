// What a capture cycle costs beside the one thing it cannot avoid, the JPEG encode. The
// frame is what a device hands over (RGB888, a fresh buffer each time), with enough
// detail and noise that the encoder works as hard as on a camera picture.
#include "capture/CaptionCompositor.h"
#include "capture/CaptureRun.h"
#include "capture/JpegEncoder.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QImage cameraFrame(int width, int height)
{
    QImage frame(width, height, QImage::Format_RGB888);
    quint32 noise = 12345;
    for (int y = 0; y < height; ++y) {
        uchar *line = frame.scanLine(y);
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int grain = int((noise >> 16) & 15) - 8;
            line[3 * x] = uchar(qBound(0, 255 * x / width + grain, 255));
            line[3 * x + 1] = uchar(qBound(0, 255 * y / height + grain, 255));
            line[3 * x + 2] = uchar(qBound(0, 128 + ((x / 16 + y / 16) % 2) * 64 + grain, 255));
        }
    }
    return frame;
}

StoredCaptureSettings::Values settingsFor(int width, int height)
{
    StoredCaptureSettings::Values v = StoredCaptureSettings::fromTexts(
        [](const SettingKey &key) -> std::optional<QString> { return key.defaultText; });
    v.iWidth = width;
    v.iHeight = height;
    return v;
}

const QDateTime Moment(QDate(2005, 12, 14), QTime(9, 46, 5));
const QString DateTime = QStringLiteral("12/14/2005 9:46:05 AM");

} // namespace

static void BM_CaptionLayoutAndDraw(benchmark::State &state)
{
    const auto v = settingsFor(int(state.range(0)), int(state.range(1)));
    QImage canvas = CaptionCompositor::canvas(
        cameraFrame(v.iWidth, v.iHeight), {v.iWidth, v.iHeight}, v.caption.background);
    for (auto _ : state) {
        CaptionCompositor::drawCaptions(canvas, v.caption, DateTime);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

static void BM_JpegOfComposed(benchmark::State &state)
{
    const auto v = settingsFor(int(state.range(0)), int(state.range(1)));
    const QImage composed = CaptureRun::compose(cameraFrame(v.iWidth, v.iHeight), v, DateTime);
    JpegEncoder encoder;
    for (auto _ : state)
        benchmark::DoNotOptimize(encoder.encode(composed, 95).bytes.size());
}

// The reference: TurboJPEG alone, 4:2:0 at quality 95, on the frame as the device gives it.
static void BM_EncodeAlone(benchmark::State &state)
{
    const QImage frame = cameraFrame(int(state.range(0)), int(state.range(1)));
    JpegEncoder encoder;
    for (auto _ : state)
        benchmark::DoNotOptimize(encoder.encode(frame, 95).bytes.size());
}

// Compose, JPEG file and page, into a temporary folder. Each cycle gets a fresh frame, as
// from a device; making it is not counted.
static void BM_WholeCycle(benchmark::State &state)
{
    const auto v = settingsFor(int(state.range(0)), int(state.range(1)));
    const QImage frame = cameraFrame(v.iWidth, v.iHeight);
    QTemporaryDir dir;
    CaptureRun run(dir.path());
    for (auto _ : state) {
        state.PauseTiming();
        QImage fresh = frame.copy();
        state.ResumeTiming();
        const CaptureRun::Outcome out
            = run.run(v, std::move(fresh), CaptureRun::Source::Device, Moment);
        if (!out.ok())
            state.SkipWithError(qPrintable(out.error));
    }
}

// The cycle and the encode alone, one after the other in every iteration, so that both
// see the same machine load; the counters give the ratio.
static void BM_CycleOverEncode(benchmark::State &state)
{
    const auto v = settingsFor(int(state.range(0)), int(state.range(1)));
    const QImage frame = cameraFrame(v.iWidth, v.iHeight);
    QTemporaryDir dir;
    CaptureRun run(dir.path());
    JpegEncoder reference;
    qint64 cycleNs = 0;
    qint64 encodeNs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        QImage fresh = frame.copy();
        clock.start();
        benchmark::DoNotOptimize(
            run.run(v, std::move(fresh), CaptureRun::Source::Device, Moment).ok());
        cycleNs += clock.nsecsElapsed();
        clock.start();
        benchmark::DoNotOptimize(reference.encode(frame, 95).bytes.size());
        encodeNs += clock.nsecsElapsed();
    }
    const double n = double(state.iterations());
    state.counters["cycle_ms"] = double(cycleNs) / n / 1e6;
    state.counters["encode_ms"] = double(encodeNs) / n / 1e6;
    state.counters["ratio"] = encodeNs ? double(cycleNs) / double(encodeNs) : 0.0;
}

#define VD_SIZES                                                                                   \
    Args({160, 120})->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_CaptionLayoutAndDraw)->VD_SIZES;
BENCHMARK(BM_JpegOfComposed)->VD_SIZES;
BENCHMARK(BM_EncodeAlone)->VD_SIZES;
BENCHMARK(BM_WholeCycle)->VD_SIZES;
BENCHMARK(BM_CycleOverEncode)->VD_SIZES;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
