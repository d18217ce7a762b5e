#include "frmMain.h"
#include "ui_frmMain.h"

#include "MotionDialog.h"
#include "motion/MotionWatch.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsReader.h"
#include "settings/SettingsStore.h"
#include "video/VideoCapture.h"

void frmMain::wireMotion()
{
    m_motion = std::make_unique<MotionWatch>(MotionSettings());
    connect(ui->mnuMotion, &QAction::triggered, this, &frmMain::mnuMotion_Click);
    connect(m_vx, &VideoCapture::frameReady, this, &frmMain::motionFrame);
}

const MotionSettings &frmMain::motionSettings() const
{
    return m_motion->settings();
}

void frmMain::loadMotionSettings()
{
    m_motion->apply(MotionSettings::read(SettingsReader()));
}

// Kept at once, in the motion trigger's own group: the window's section stays as it is
// until the window saves it.
void frmMain::mnuMotion_Click()
{
    MotionDialog dialog(*m_vx, m_motion->settings(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_motion->apply(dialog.settings());
    const MotionSettings chosen = dialog.settings();
    if (!SettingsStore::save([&chosen](SettingsStore &store) { chosen.write(store); }))
        UpdateStatus(
            QStringLiteral("Motion settings could not be saved to %1").arg(SettingsFile::path()));
}

// Every live frame is watched while the trigger is on; a capture it asks for during a
// cycle waits for the cycle's end, as a Capture click does.
void frmMain::motionFrame(const QImage &frame)
{
    if (!m_state.Ready || !m_motion->settings().enabled)
        return;
    const MotionWatch::Step step = m_motion->frame(frame, VideoCapture::monotonicMs());
    if (step.reading.started || step.calmed)
        reportMotion(step.reading.started);
    if (!step.captureDue)
        return;
    UpdateStatus(MotionWatch::detectedLine());
    cmdSend_Click();
}
