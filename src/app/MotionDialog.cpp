/*
 * Lets the user tune motion detection against the live picture. Changes to the slider or mask pass
 * through retune into the dialog's own detector; each frame is fed to that detector, and the
 * activity it reports moves the meter. The capture is held by reference and must outlive the
 * dialog. The settings passed in are not written back, so the caller reads settings() for the
 * result.
 */
#include "MotionDialog.h"
#include "ui_MotionDialog.h"

#include "motion/MotionWatch.h"
#include "video/VideoCapture.h"

MotionDialog::MotionDialog(VideoCapture &video, const MotionSettings &settings, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::MotionDialog>())
    , m_video(video)
    , m_detector(MotionWatch::tuningFor(settings), settings.mask)
{
    ui->setupUi(this);
    // Done before the signals are connected, so filling the form does not set off retune; the
    // detector already has this tuning and mask from the initialiser list.
    showSettings(settings);
    takeStill();
    connect(ui->sldSensitivity, &QSlider::valueChanged, this, &MotionDialog::retune);
    connect(ui->MaskEditor, &MotionMaskEditor::maskChanged, this, &MotionDialog::retune);
    connect(ui->cmdTakeStill, &QPushButton::clicked, this, &MotionDialog::takeStill);
    // setMask emits maskChanged, which carries the empty mask on to the detector.
    connect(ui->cmdClearMask, &QPushButton::clicked, this,
        [this] { ui->MaskEditor->setMask(MotionMask()); });
    connect(&m_video, &VideoCapture::frameReady, this, &MotionDialog::frame);
}

// Defined here because deleting the unique_ptr needs the complete Ui::MotionDialog, which the
// header only declares.
MotionDialog::~MotionDialog() = default;

void MotionDialog::showSettings(const MotionSettings &settings)
{
    ui->chkMotionEnabled->setChecked(settings.enabled);
    ui->sldSensitivity->setValue(settings.sensitivity);
    ui->spnMinimumGap->setValue(settings.minimumGapSeconds);
    ui->MaskEditor->setMask(settings.mask);
    ui->Meter->setThreshold(settings.thresholdShare());
}

MotionSettings MotionDialog::settings() const
{
    MotionSettings settings;
    settings.enabled = ui->chkMotionEnabled->isChecked();
    settings.sensitivity = ui->sldSensitivity->value();
    settings.minimumGapSeconds = ui->spnMinimumGap->value();
    settings.mask = ui->MaskEditor->mask();
    return settings;
}

// The newest live frame, or nothing to paint over while the camera gives none.
void MotionDialog::takeStill()
{
    ui->MaskEditor->setStill(m_video.previewFrame());
}

void MotionDialog::retune()
{
    const MotionSettings now = settings();
    m_detector.setTuning(MotionWatch::tuningFor(now));
    m_detector.setMask(now.mask);
    ui->Meter->setThreshold(now.thresholdShare());
}

// A dialog opened before the first frame came gets that frame as its still.
void MotionDialog::frame(const QImage &picture)
{
    if (ui->MaskEditor->still().isNull())
        ui->MaskEditor->setStill(picture);
    ui->Meter->setLevel(m_detector.feed(picture, VideoCapture::monotonicMs()).activity);
}
