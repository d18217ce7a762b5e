#pragma once

#include "motion/MotionDetector.h"
#include "motion/MotionSettings.h"

#include <QDialog>

#include <memory>

namespace Ui {
class MotionDialog;
}
class VideoCapture;

// The motion trigger's settings. While it is open it runs a detector of its own on the live
// picture with the sensitivity and mask as they stand in the dialog, so the meter shows
// what the trigger would make of the scene before anything is kept.
class MotionDialog : public QDialog
{
    Q_OBJECT
public:
    MotionDialog(VideoCapture &video, const MotionSettings &settings, QWidget *parent = nullptr);
    ~MotionDialog() override;

    MotionSettings settings() const; // as the dialog shows them

private:
    void showSettings(const MotionSettings &settings);
    void takeStill();
    void retune();
    void frame(const QImage &picture);

    std::unique_ptr<Ui::MotionDialog> ui;
    VideoCapture &m_video;
    MotionDetector m_detector;
};
