// What watching for motion costs per preview frame: the grey grid alone, and the whole
// detector step, on camera-sized RGB888 frames with noise. The counter `core_percent_at_30fps`
// is the share of one core the detector takes at 30 frames per second (per-frame time × 30).
#include "motion/GreyGrid.h"
#include "motion/MotionDetector.h"
#include "motion/MotionWatch.h"

#include <QGuiApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <array>

namespace {

// A few frames of a textured scene with fresh noise each, so that no frame is a copy.
std::array<QImage, 4> cameraFrames(int width, int height, QImage::Format format)
{
    std::array<QImage, 4> frames;
    QRandomGenerator random(5);
    for (QImage &frame : frames) {
        frame = QImage(width, height, QImage::Format_RGB888);
        for (int y = 0; y < height; ++y) {
            uchar *line = frame.scanLine(y);
            for (int x = 0; x < width * 3; ++x)
                line[x] = uchar(((x / 48 + y / 32) % 5) * 40 + int(random.bounded(7)));
        }
        frame = frame.convertToFormat(format);
    }
    return frames;
}

void reportCorePercent(benchmark::State &state)
{
    // iterations / (3000 × CPU seconds), inverted: CPU seconds per frame × 30 × 100.
    state.counters["core_percent_at_30fps"]
        = benchmark::Counter(double(state.iterations()) / 3000.0,
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GreyGrid(benchmark::State &state)
{
    const auto frames
        = cameraFrames(int(state.range(0)), int(state.range(1)), QImage::Format(state.range(2)));
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(GreyGrid::fromImage(frames[i++ % frames.size()]));
}
// The third argument is the frame's format: RGB888 (the test pattern's and older decoders'),
// RGB32 (a decoded camera frame in 32 bits).
BENCHMARK(BM_GreyGrid)
    ->Args({640, 480, QImage::Format_RGB888})
    ->Args({640, 480, QImage::Format_RGB32})
    ->Args({1280, 720, QImage::Format_RGB888});

void BM_DetectorFrame(benchmark::State &state)
{
    const auto frames
        = cameraFrames(int(state.range(0)), int(state.range(1)), QImage::Format(state.range(2)));
    MotionWatch watch{MotionSettings()};
    qint64 ms = 0;
    for (const QImage &frame : frames) // past the frames that only teach it the scene
        for (int i = 0; i < MotionDetector::learningFrames; ++i)
            watch.frame(frame, ms += 33);
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(watch.frame(frames[i++ % frames.size()], ms += 33));
    reportCorePercent(state);
}
BENCHMARK(BM_DetectorFrame)
    ->Args({640, 480, QImage::Format_RGB888})
    ->Args({640, 480, QImage::Format_RGB32})
    ->Args({1280, 720, QImage::Format_RGB888})
    ->Args({160, 120, QImage::Format_RGB888});

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
