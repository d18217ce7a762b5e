// What a capture cycle costs beside the one thing it cannot avoid, the JPEG encode. The
// frame is what a device hands over (RGB888, a fresh buffer each time), with enough
// detail and noise that the encoder works as hard as on a camera picture.
#include "ImageView.h"
#include "capture/CaptionCompositor.h"
#include "capture/CaptureCycle.h"
#include "capture/JpegEncoder.h"
#include "capture/StoredCaptureSettings.h"
#include "frmMain.h"
#include "settings/SettingsStore.h"
#include "video/CameraSession.h"
#include "video/TestPatternDevice.h"
#include "video/VideoCapture.h"

#include <QApplication>
#include <QElapsedTimer>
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

CaptureOptions settingsFor(int width, int height)
{
    CaptureOptions v = StoredCaptureSettings::fromTexts(
        [](const SettingKey &key) -> std::optional<QString> { return key.defaultText; });
    v.iWidth = width;
    v.iHeight = height;
    return v;
}

const QDateTime Moment(QDate(2005, 12, 14), QTime(9, 46, 5));
const QString DateTime = QStringLiteral("12/14/2005 9:46:05 AM");

// Two pieces of work timed one after the other in every iteration, so that both see the
// same machine load; the counters give their ratio.
class Alternation
{
public:
    template<typename F> void first(F &&work) { m_firstNs += timed(work); }
    template<typename F> void second(F &&work) { m_secondNs += timed(work); }
    void report(benchmark::State &state) const
    {
        const double n = double(state.iterations());
        state.counters["cycle_ms"] = double(m_firstNs) / n / 1e6;
        state.counters["encode_ms"] = double(m_secondNs) / n / 1e6;
        state.counters["ratio"] = m_secondNs ? double(m_firstNs) / double(m_secondNs) : 0.0;
    }

private:
    template<typename F> qint64 timed(F &work)
    {
        m_clock.start();
        work();
        return m_clock.nsecsElapsed();
    }
    QElapsedTimer m_clock;
    qint64 m_firstNs = 0;
    qint64 m_secondNs = 0;
};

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

// The same with the options of the [Caption] group on: an outline round every line, a band
// the picture shows through and a second line under the title.
static void BM_ReadableCaptionDraw(benchmark::State &state)
{
    auto v = settingsFor(int(state.range(0)), int(state.range(1)));
    v.caption.extras.edge = CaptionExtras::TextEdge::Outline;
    v.caption.extras.bandOpacity = 50;
    v.caption.extras.secondLine = QStringLiteral("North fence, 12 °C, light rain");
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
    const QImage composed = CaptureCycle::compose(cameraFrame(v.iWidth, v.iHeight), v, DateTime);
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
    CaptureCycle cycle(dir.path());
    for (auto _ : state) {
        state.PauseTiming();
        QImage fresh = frame.copy();
        state.ResumeTiming();
        const CaptureCycle::Outcome out = cycle.run(v, std::move(fresh), false, Moment);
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
    CaptureCycle cycle(dir.path());
    JpegEncoder reference;
    Alternation pair;
    for (auto _ : state) {
        QImage fresh = frame.copy();
        pair.first(
            [&] { benchmark::DoNotOptimize(cycle.run(v, std::move(fresh), false, Moment).ok()); });
        pair.second([&] { benchmark::DoNotOptimize(reference.encode(frame, 95).bytes.size()); });
    }
    pair.report(state);
}

// The headless command's cycle: the frame comes from the test-pattern camera as a real
// capture gets it, so a device that kept a share of it would make the captions copy it.
// Against the encode of a frame of that camera.
static void BM_CameraCycleOverEncode(benchmark::State &state)
{
    auto v = settingsFor(int(state.range(0)), int(state.range(1)));
    CameraSession camera(QStringLiteral("test"), false);
    if (camera.connect(v.iWidth, v.iHeight).error)
        state.SkipWithError("the test pattern did not connect");
    QTemporaryDir dir;
    CaptureCycle cycle(dir.path());
    const QImage frame = camera.take().image;
    JpegEncoder reference;
    Alternation pair;
    for (auto _ : state) {
        pair.first([&] { benchmark::DoNotOptimize(cycle.run(v, camera, Moment).ok()); });
        pair.second([&] { benchmark::DoNotOptimize(reference.encode(frame, 95).bytes.size()); });
    }
    pair.report(state);
}

// The window's whole cycle as a Capture click runs it, uploads off: the test-pattern camera
// at the frame size, captions, the hand-over to the clipboard and the image view, JPEG and
// page. Against the encode of the very picture the window saves, since the test pattern
// compresses far more easily than the noisy frame of the other benchmarks.
static void BM_WindowCycleOverEncode(benchmark::State &state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    QTemporaryDir program;
    SettingsStore store;
    store.removeSection();
    store.write("EnableFTP", "0");
    store.write("Silent", "1"); // no beep for the missing shutter sound
    store.write("iWidth", QString::number(width));
    store.write("iHeight", QString::number(height));
    store.sync();
    qputenv("VUESTREL_VIDEO", "test");
    frmMain::Options options;
    options.programFolder = program.path();
    frmMain window(options);
    window.Form_Load();
    window.cmdSend_Click();
    const QImage frame = window.findChild<ImageView *>("Picture2")->picture();
    JpegEncoder reference;
    Alternation pair;
    for (auto _ : state) {
        pair.first([&] { window.cmdSend_Click(); });
        pair.second([&] { benchmark::DoNotOptimize(reference.encode(frame, 95).bytes.size()); });
    }
    pair.report(state);
    if (window.state().ImageCount != qint32(state.iterations()) + 1)
        state.SkipWithError("a window cycle wrote no JPEG");
}

// As a capture in the window usually finds it: the live preview has just been given the
// newest frame and still holds it when the cycle takes the same frame. The camera's clock
// moves on one frame period per iteration and the preview's poll, which paints the frame,
// is not timed. Against the encode of the picture the cycle publishes, as in the window's
// benchmark.
static void BM_SharedFrameCycleOverEncode(benchmark::State &state)
{
    const auto v = settingsFor(int(state.range(0)), int(state.range(1)));
    QDateTime now = Moment.toUTC(); // a camera does no local-time arithmetic per frame
    qint64 monotonic = 0;
    CameraSession camera(std::make_unique<VideoCapture>(
        [&] { return std::make_unique<TestPatternDevice>(QString(), [&] { return now; }); },
        [&] { return monotonic; }, false));
    qint32 width = v.iWidth;
    qint32 height = v.iHeight;
    if (camera.connect(width, height).error || !camera.video().Preview(true))
        state.SkipWithError("the test pattern did not connect");
    QImage shown; // what the live view paints
    QObject::connect(
        &camera.video(), &VideoCapture::frameReady, [&](const QImage &frame) { shown = frame; });
    QTemporaryDir dir;
    CaptureCycle cycle(dir.path());
    const QImage published = cycle.run(v, camera, Moment).picture;
    JpegEncoder reference;
    Alternation pair;
    for (auto _ : state) {
        const int periodMs = camera.video().framePeriodMs();
        now = now.addMSecs(periodMs);
        monotonic += periodMs;
        camera.video().tick();
        pair.first([&] { benchmark::DoNotOptimize(cycle.run(v, camera, Moment).ok()); });
        pair.second(
            [&] { benchmark::DoNotOptimize(reference.encode(published, 95).bytes.size()); });
    }
    pair.report(state);
}

#define VD_SIZES                                                                                   \
    Args({160, 120})->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_CaptionLayoutAndDraw)->VD_SIZES;
BENCHMARK(BM_ReadableCaptionDraw)->VD_SIZES;
BENCHMARK(BM_JpegOfComposed)->VD_SIZES;
BENCHMARK(BM_EncodeAlone)->VD_SIZES;
BENCHMARK(BM_WholeCycle)->VD_SIZES;
BENCHMARK(BM_CycleOverEncode)->VD_SIZES;
BENCHMARK(BM_CameraCycleOverEncode)->VD_SIZES;
BENCHMARK(BM_WindowCycleOverEncode)->VD_SIZES;
BENCHMARK(BM_SharedFrameCycleOverEncode)->VD_SIZES;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config; // the window's settings go here, not to the user's own
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
