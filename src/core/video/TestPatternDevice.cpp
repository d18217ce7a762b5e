/*
 * Produces camera frames by calculation: the clock decides which frame number is due, and the
 * painter draws it from the current size, controls and scene. newestFrame() keeps the last picture
 * in m_frame and paints again only when the number changes or the image was dropped, so code that
 * changes how a frame looks has to clear m_frame. Streaming needs open() first, and frame numbers
 * count from startStreaming(). The option spans count from the first successful open() instead,
 * and closing does not restart them.
 */
#include "TestPatternDevice.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cmath>

namespace {

// Must differ from the ids of the other controls, because setControl() tests for it before it
// searches the list.
constexpr quint32 restoreDefaultsId = V4L2_CID_USER_BASE + 0x1000;
constexpr int framesPerSecond = 30;

VideoControl slider(quint32 id, const QString &name, qint32 min, qint32 max, qint32 def)
{
    VideoControl control;
    control.id = id;
    control.name = name;
    control.minimum = min;
    control.maximum = max;
    // The value starts at the default, so setControl() can restore everything by building the list
    // again.
    control.defaultValue = control.value = def;
    return control;
}

VideoControl ofKind(VideoControl control, VideoControl::Kind kind)
{
    control.kind = kind;
    return control;
}

// Rises over a second (or half the span, when shorter), holds, and falls back the same way.
double rampWithin(const TestPatternOptions::Span &span, qint64 ms)
{
    // An empty span contains no time, so it leaves here and the ramp below cannot be zero.
    if (!span.contains(ms))
        return 0;
    // For 0 to 10000 ms the ramp is 1000: 500 ms gives 0.5, 5000 ms gives 1 and 9750 ms gives
    // 0.25. A span of 1000 ms has a ramp of 500 and reaches 1 only at its middle.
    const double ramp = std::min<double>(1000, double(span.toMs - span.fromMs) / 2);
    return std::min({1.0, double(ms - span.fromMs) / ramp, double(span.toMs - ms) / ramp});
}

} // namespace

TestPatternDevice::TestPatternDevice(const QString &options, Clock clock)
    : m_clock(std::move(clock))
    , m_options(TestPatternOptions::parse(options))
    , m_onlySizes(m_options.sizes)
    , m_controls(defaultControls())
{
    // This supplies the pixel format and the interval; the size is chosen separately below.
    // modes() reads m_onlySizes, which is filled from m_options, so the declaration order of these
    // members matters.
    m_mode = modes().value(0);
    m_mode.size = m_onlySizes.isEmpty() ? QSize(320, 240) : m_onlySizes.first();
}

QList<VideoControl> TestPatternDevice::defaultControls()
{
    using Kind = VideoControl::Kind;
    VideoControl pattern
        = ofKind(slider(V4L2_CID_TEST_PATTERN, "Test Pattern", 0, 1, 0), Kind::Menu);
    pattern.menuItems = {{0, QStringLiteral("Colour Bars")}, {1, QStringLiteral("Grey Bars")}};
    return {slider(V4L2_CID_BRIGHTNESS, "Brightness", 0, 255, 128),
        slider(V4L2_CID_CONTRAST, "Contrast", 0, 255, 128),
        slider(V4L2_CID_SATURATION, "Saturation", 0, 255, 128),
        slider(V4L2_CID_HUE, "Hue", -180, 180, 0),
        ofKind(slider(V4L2_CID_HFLIP, "Horizontal Flip", 0, 1, 0), Kind::Boolean), pattern,
        ofKind(slider(restoreDefaultsId, "Restore Defaults", 0, 0, 0), Kind::Button)};
}

QString TestPatternDevice::name() const
{
    return QStringLiteral("Test pattern");
}

// While unplugged the node is gone: it cannot be opened, and an open one gives no frames.
bool TestPatternDevice::isLost() const
{
    // No span applies before the first opening, so even with lost=0-5 that opening succeeds and
    // the loss follows it.
    if (!m_firstOpened.isValid())
        return false;
    return m_options.lost.contains(sinceFirstOpened());
}

qint64 TestPatternDevice::sinceFirstOpened() const
{
    return m_firstOpened.msecsTo(m_clock());
}

// A choice with an option it does not know would otherwise give a scene nobody asked for.
VideoStatus TestPatternDevice::open()
{
    if (!m_options.ok())
        return VideoStatus::failure(m_options.error);
    if (isLost())
        return VideoStatus::failure(QStringLiteral("Test pattern: No such device"));
    // Kept when the device is closed and opened again, so with lost=2-5 a new open() succeeds once
    // 5 seconds have passed.
    if (!m_firstOpened.isValid())
        m_firstOpened = m_clock();
    m_open = true;
    return VideoStatus::success();
}

void TestPatternDevice::close()
{
    stopStreaming();
    m_open = false;
}

VideoDeviceInfo TestPatternDevice::info() const
{
    return {QStringLiteral("vuestrel-test"), name(), QStringLiteral("platform:test"),
        V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING};
}

QList<VideoMode> TestPatternDevice::modes() const
{
    const QList<QSize> sizes = m_onlySizes.isEmpty()
        ? QList<QSize>{{160, 120}, {320, 240}, {640, 480}, {1280, 720}}
        : m_onlySizes;
    QList<VideoMode> list;
    for (const QSize &size : sizes) {
        // 30 comes first because the constructor takes its starting rate from the first entry.
        for (quint32 fps : {30u, 15u})
            list.append({V4L2_PIX_FMT_RGB24, QStringLiteral("24-bit RGB 8-8-8"), size, 1, fps});
    }
    return list;
}

QSize TestPatternDevice::applicableSize(QSize wanted) const
{
    // With a fixed list there is no rounding to the nearest size: a size not in it leaves the
    // current one in force.
    if (!m_onlySizes.isEmpty())
        return m_onlySizes.contains(wanted) ? wanted : m_mode.size;
    const int width = std::clamp(wanted.width(), minimumSize.width(), maximumSize.width());
    const int height = std::clamp(wanted.height(), minimumSize.height(), maximumSize.height());
    // Clearing the lowest bit makes both sides even. The limits are even themselves, so the result
    // stays in range: 641x5000 becomes 640x2160.
    return QSize(width & ~1, height & ~1);
}

VideoResult<QSize> TestPatternDevice::setFrameSize(QSize size)
{
    if (!m_open)
        return VideoResult<QSize>::failure(QStringLiteral("Test pattern is not open"));
    const QSize applied = applicableSize(size);
    if (applied != m_mode.size)
        m_frame = {}; // frames of the old size are no longer valid
    m_mode.size = applied;
    return applied;
}

VideoResult<QSize> TestPatternDevice::setMode(const VideoMode &mode)
{
    const VideoResult<QSize> applied = setFrameSize(mode.size);
    // A zero in either part means no wish for a rate and keeps the old interval. It also keeps
    // zero out of the divisor in currentSequence().
    if (applied && mode.intervalNumerator && mode.intervalDenominator) {
        m_mode.intervalNumerator = mode.intervalNumerator;
        m_mode.intervalDenominator = mode.intervalDenominator;
    }
    return applied;
}

VideoStatus TestPatternDevice::startStreaming()
{
    if (!m_open)
        return VideoStatus::failure(QStringLiteral("Test pattern is not open"));
    m_streaming = true;
    // Numbering restarts here, so a second start without a stop begins again at frame 1.
    m_streamStart = m_clock();
    m_frame = {};
    return VideoStatus::success();
}

void TestPatternDevice::stopStreaming()
{
    m_streaming = false;
    m_frame = {};
}

quint64 TestPatternDevice::currentSequence() const
{
    // A clock that was set back gives a negative time, which counts as the start of the stream.
    const qint64 elapsed = std::max<qint64>(0, m_streamStart.msecsTo(m_clock()));
    // Whole milliseconds: 1/30 s gives 33, so 100 ms after the start the sequence is 100 / 33 + 1
    // = 4. An interval below 1 ms gives 0, which the next line raises to 1 before dividing.
    const qint64 period = 1000 * qint64(m_mode.intervalNumerator) / m_mode.intervalDenominator;
    return quint64(elapsed / std::max<qint64>(1, period)) + 1;
}

VideoFrame TestPatternDevice::newestFrame()
{
    if (!m_streaming || isLost())
        return {};
    const quint64 sequence = currentSequence();
    // The null check covers a picture dropped within the same frame period, which is painted again
    // under the same number.
    if (sequence != m_frame.sequence || m_frame.image.isNull())
        m_frame = {
            TestPatternPainter::paint(m_mode.size, sequence, m_clock(), look(), scene()), sequence};
    return m_frame;
}

VideoFrame TestPatternDevice::takeNewestFrame()
{
    VideoFrame frame = newestFrame();
    // QImage shares its pixels between copies, so letting go of ours leaves the caller free to
    // write without a deep copy.
    m_frame.image = QImage(); // painted again if asked for once more
    return frame;
}

// The timeout is ignored: false comes back at once, so a caller that polls has to pace itself.
bool TestPatternDevice::waitForFrame(quint64 sequence, int)
{
    // Frames come from the clock, so there is nothing to wait for.
    return m_streaming && !isLost() && currentSequence() > sequence;
}

// The object crosses from just outside the left edge to just outside the right one, along
// the middle; the light lifts the picture 40% of the way to white at its height.
TestPatternPainter::Scene TestPatternDevice::scene() const
{
    TestPatternPainter::Scene scene;
    scene.still = m_options.still;
    const qint64 ms = sinceFirstOpened();
    scene.lift = 0.4 * rampWithin(m_options.light, ms);
    const TestPatternOptions::Span &object = m_options.object;
    if (object.contains(ms)) {
        const QSize size = m_mode.size;
        // At 320x240 the side is the root of 3840, rounded to 62.
        const int side = qRound(std::sqrt(0.05 * size.width() * size.height()));
        const double travelled = double(ms - object.fromMs) / double(object.toMs - object.fromMs);
        // Halfway through at 320x240 this is -62 + 191 = 129, which is exactly centred. The
        // division above is sound because contains() is true only when the span has a length.
        const int left = -side + qRound(travelled * (size.width() + side));
        scene.object = QRect(left, (size.height() - side) / 2, side, side);
    }
    return scene;
}

qint32 TestPatternDevice::controlValue(quint32 id) const
{
    for (const VideoControl &control : m_controls) {
        if (control.id == id)
            return control.value;
    }
    return 0;
}

TestPatternPainter::Look TestPatternDevice::look() const
{
    return {controlValue(V4L2_CID_BRIGHTNESS), controlValue(V4L2_CID_CONTRAST),
        controlValue(V4L2_CID_SATURATION), controlValue(V4L2_CID_HUE),
        controlValue(V4L2_CID_HFLIP) != 0, controlValue(V4L2_CID_TEST_PATTERN) != 0};
}

VideoResult<qint32> TestPatternDevice::setControl(quint32 id, qint32 value)
{
    // The button holds no value: the one passed in is ignored and 0 is reported.
    if (id == restoreDefaultsId) {
        m_controls = defaultControls();
        m_frame = {};
        return 0;
    }
    for (VideoControl &control : m_controls) {
        if (control.id != id)
            continue;
        // The caller gets the value in force, not the one requested: a brightness of 300 is stored
        // and returned as 255.
        control.value = std::clamp(value, control.minimum, control.maximum);
        m_frame = {}; // the next frame shows the change at once
        return control.value;
    }
    return VideoResult<qint32>::failure(QStringLiteral("No such control: %1").arg(id));
}
