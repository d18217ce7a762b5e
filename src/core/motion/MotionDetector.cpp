#include "MotionDetector.h"

#include <algorithm>
#include <cmath>

namespace {

// How fast the background follows the scene: quiet cells within seconds, changed cells
// slowly, so that a thing that came and stays becomes scenery in the end.
constexpr double quietCellMs = 5000;
constexpr double changedCellMs = 30000;
constexpr double noiseMs = 2000;
constexpr float firstNoise = 2.0f; // grey levels, until the cells' own noise is measured
// The brightness of a whole picture may rise or fall this much between two of its frames
// and the background; a change in contrast beyond it is something in the picture.
constexpr float largestGain = 2.0f;
constexpr float flatDeviation = 2.0f; // grey levels: a picture flatter than this is flat

float rate(double elapsedMs, double timeConstantMs)
{
    return float(1.0 - std::exp(-elapsedMs / timeConstantMs));
}

} // namespace

MotionDetector::MotionDetector(const Tuning &tuning, const MotionMask &mask)
    : m_tuning(tuning)
{
    setMask(mask);
}

void MotionDetector::setMask(const MotionMask &mask)
{
    m_watchedCells.assign(GreyGrid::cellCount, 1);
    for (size_t i = 0; i < m_watchedCells.size(); ++i)
        m_watchedCells[i] = !mask.isMasked(i);
    m_watched = GreyGrid::cellCount - mask.maskedCount();
}

void MotionDetector::reset()
{
    m_background.clear();
    m_noise.clear();
    m_frames = m_aboveRun = m_quietRun = 0;
    m_moving = false;
}

MotionDetector::Reading MotionDetector::feed(const QImage &frame, qint64 ms)
{
    return feed(GreyGrid::fromImage(frame), ms);
}

MotionDetector::Reading MotionDetector::feed(const GreyGrid &grid, qint64 ms)
{
    if (grid.isEmpty())
        return {0, false, m_moving, false};
    if (m_background.empty()) {
        learnFirst(grid, ms);
        return {};
    }
    const qint64 elapsed = std::clamp<qint64>(ms - m_lastMs, 1, 1000);
    m_lastMs = ms;
    ++m_frames;
    float gain = 1;
    const std::vector<float> values = normalised(grid, gain);
    const int changed = compareAndAdapt(values, gain, elapsed);
    return judge(m_watched > 0 ? double(changed) / m_watched : 0.0);
}

void MotionDetector::learnFirst(const GreyGrid &grid, qint64 ms)
{
    m_background = grid.cells;
    m_noise.assign(grid.cells.size(), firstNoise * firstNoise);
    m_lastMs = ms;
    m_frames = 1;
}

// Mean and standard deviation over the cells marked for use.
MotionDetector::Statistics MotionDetector::statistics(
    const std::vector<float> &cells, const std::vector<char> &use)
{
    double sum = 0;
    double squares = 0;
    int n = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!use[i])
            continue;
        sum += cells[i];
        squares += double(cells[i]) * cells[i];
        ++n;
    }
    n = std::max(1, n);
    const double mean = sum / n;
    return {float(mean), float(std::sqrt(std::max(0.0, squares / n - mean * mean)))};
}

// The frame with the mean and contrast of the background, fitted over the cells in use.
std::vector<float> MotionDetector::fitted(
    const GreyGrid &grid, const std::vector<char> &use, float &gain) const
{
    const Statistics frame = statistics(grid.cells, use);
    const Statistics background = statistics(m_background, use);
    gain = std::clamp(
        std::max(background.deviation, flatDeviation) / std::max(frame.deviation, flatDeviation),
        1 / largestGain, largestGain);
    std::vector<float> values(grid.cells.size());
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = (grid.cells[i] - frame.mean) * gain + background.mean;
    return values;
}

// What a change of exposure or light over the whole picture does is taken out before any
// cell is compared. A first fit over every watched cell is thrown off by whatever moves,
// so the fit is made again without the cells that stand out from the rest; otherwise a
// thing covering a twentieth of the picture would shift the whole picture a little and
// every cell would seem to change. The gain is handed back: it enlarges the frame's noise
// as much as its picture.
std::vector<float> MotionDetector::normalised(const GreyGrid &grid, float &gain) const
{
    std::vector<char> use = m_watchedCells;
    const std::vector<float> first = fitted(grid, use, gain);
    std::vector<float> residuals;
    residuals.reserve(first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        if (use[i])
            residuals.push_back(std::abs(first[i] - m_background[i]));
    }
    if (residuals.empty())
        return first;
    const auto middle = residuals.begin() + qsizetype(residuals.size() / 2);
    std::nth_element(residuals.begin(), middle, residuals.end());
    const float bound = std::max(2 * noiseFloor, 3 * *middle);
    for (size_t i = 0; i < use.size(); ++i)
        use[i] = use[i] && std::abs(first[i] - m_background[i]) <= bound;
    return fitted(grid, use, gain);
}

// Counts the watched cells that changed, and lets the background and the noise follow.
int MotionDetector::compareAndAdapt(const std::vector<float> &values, float gain, qint64 elapsedMs)
{
    const bool learning = m_frames <= learningFrames;
    // While learning, the noise is the plain mean of what was seen so far.
    const float noiseRate = learning ? 1.0f / float(m_frames) : rate(elapsedMs, noiseMs);
    const float quietRate = rate(elapsedMs, quietCellMs);
    const float changedRate = rate(elapsedMs, changedCellMs);
    const float factor = float(m_tuning.noiseFactor) * std::max(1.0f, gain);
    const float floor = noiseFloor * std::max(1.0f, gain);
    int changed = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const float difference = values[i] - m_background[i];
        const float allowed = std::max(floor, factor * std::sqrt(m_noise[i]));
        const bool moved = !learning && std::abs(difference) > allowed;
        if (moved && m_watchedCells[i])
            ++changed;
        if (!moved)
            m_noise[i] += noiseRate * (difference * difference - m_noise[i]);
        m_background[i] += (moved ? changedRate : quietRate) * difference;
    }
    return changed;
}

MotionDetector::Reading MotionDetector::judge(double activity)
{
    const bool above = m_frames > learningFrames && activity >= m_tuning.thresholdShare;
    m_aboveRun = above ? m_aboveRun + 1 : 0;
    m_quietRun = above ? 0 : m_quietRun + 1;
    const bool wasMoving = m_moving;
    if (!m_moving && m_aboveRun >= m_tuning.framesRequired)
        m_moving = true;
    else if (m_moving && m_quietRun >= m_tuning.framesRequired)
        m_moving = false;
    return {activity, above, m_moving, m_moving && !wasMoving};
}
