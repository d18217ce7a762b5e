#pragma once

#include "GreyGrid.h"
#include "MotionMask.h"

#include <QImage>

#include <vector>

// Tells moving things from a still scene, frame by frame. Each frame is reduced to a grey
// grid, brought to the brightness and contrast of a slowly adapting background (so that a
// cloud or the camera's exposure moving the whole picture changes nothing), and compared
// with it cell by cell. A cell counts as changed when it differs by more than its own
// measured noise allows; the picture counts as moving when the share of changed cells
// outside the mask reaches the threshold on framesRequired frames in a row, and stops
// moving after as many quiet frames. Time comes in with each frame.
class MotionDetector
{
public:
    struct Tuning
    {
        double thresholdShare = 0.01; // of the watched cells
        double noiseFactor = 4.6; // standard deviations of a cell's noise
        int framesRequired = 3;
    };

    struct Reading
    {
        double activity = 0; // share of the watched cells that changed, 0..1
        bool above = false; // activity reached the threshold on this frame
        bool moving = false;
        bool started = false; // moving began with this frame
    };

    // Frames that only teach the detector the scene and its noise, never counted as moving.
    static constexpr int learningFrames = 10;
    static constexpr float noiseFloor = 4.0f; // grey levels a cell must change at the least

    MotionDetector(const Tuning &tuning, const MotionMask &mask);

    void setTuning(const Tuning &tuning) { m_tuning = tuning; }
    const Tuning &tuning() const { return m_tuning; }
    void setMask(const MotionMask &mask);
    void reset(); // forgets the scene, e.g. after the camera changed its frame size

    Reading feed(const QImage &frame, qint64 ms);
    Reading feed(const GreyGrid &grid, qint64 ms);

private:
    struct Statistics
    {
        float mean = 0;
        float deviation = 0;
    };
    static Statistics statistics(const std::vector<float> &cells, const std::vector<char> &use);
    std::vector<float> fitted(
        const GreyGrid &grid, const std::vector<char> &use, float &gain) const;
    void learnFirst(const GreyGrid &grid, qint64 ms);
    std::vector<float> normalised(const GreyGrid &grid, float &gain) const;
    int compareAndAdapt(const std::vector<float> &values, float gain, qint64 elapsedMs);
    Reading judge(double activity);

    Tuning m_tuning;
    std::vector<char> m_watchedCells; // 1 for a cell outside the mask; read for every cell
    int m_watched = GreyGrid::cellCount; // cells outside the mask
    std::vector<float> m_background; // empty until the first frame
    std::vector<float> m_noise; // variance of each cell's difference from the background
    qint64 m_lastMs = 0;
    int m_frames = 0;
    int m_aboveRun = 0;
    int m_quietRun = 0;
    bool m_moving = false;
};
