#include "frmMain.h"
#include "ui_frmMain.h"

#include "schedule/CountdownText.h"

using CountdownText::ShowMinutes;

void frmMain::SetTime(qint32 seconds)
{
    m_state.SecondsLeft = seconds;
    m_state.Interval = seconds;
    ui->txtTime->setText(ShowMinutes(seconds));
}

// The button's caption is the run state: "Start" means stopped.
void frmMain::cmdStart_Click()
{
    if (!countdownRunning()) {
        ui->cmdStart->setText(QStringLiteral("Stop"));
        m_timer1.start();
        ui->txtTime->setEnabled(false);
        UpdateStatus(QStringLiteral("Countdown started ..."));
    } else {
        ui->cmdStart->setText(QStringLiteral("Start"));
        m_timer1.stop();
        ui->txtTime->setEnabled(true);
        UpdateStatus(QStringLiteral("Countdown stopped."));
    }
}

void frmMain::cmdReset_Click()
{
    SetTime(m_state.Interval);
    ui->cmdStart->setText(QStringLiteral("Stop"));
    cmdStart_Click();
}

void frmMain::cmbInterval_Click()
{
    if (ui->cmbInterval->currentIndex() < 0)
        return;
    SetTime(CountdownText::ConvertMinutesToSeconds(ui->cmbInterval->currentText()));
    ui->cmdStart->setText(QStringLiteral("Stop"));
    cmdStart_Click();
}

void frmMain::Timer1_Timer()
{
    if (m_cycleRunning)
        return; // fell due while a capture is under way: dropped, never nested
    --m_state.SecondsLeft;
    ui->txtTime->setText(ShowMinutes(m_state.SecondsLeft));
    if (m_state.SecondsLeft == 5) {
        UpdateStatus(QStringLiteral("Image transfer in 5 seconds ..."));
        if (ui->chkSilent->value() == 0)
            PlayWarningSound();
    }
    if (m_state.SecondsLeft <= 0) {
        runCycle();
        SetTime(m_state.Interval);
        if (ui->chkSingleShot->value() == 1)
            stopAfterSingleShot();
    }
    showTimeLeftInCaption();
}

bool frmMain::countdownRunning() const
{
    return ui->cmdStart->text() == QLatin1String("Stop");
}

// A Capture click holds the countdown still during its cycle; whatever the user does to the
// countdown meanwhile (Start, Stop, Reset, another interval) is what holds afterwards.
void frmMain::pauseCountdown()
{
    m_countdownPaused = true;
    m_timer1.stop();
}

void frmMain::resumeCountdown()
{
    if (!std::exchange(m_countdownPaused, false))
        return;
    if (countdownRunning() && !m_timer1.isActive())
        m_timer1.start();
}

void frmMain::stopAfterSingleShot()
{
    UpdateStatus(QStringLiteral("Transfers stopped."));
    m_timer1.stop();
    ui->txtTime->setEnabled(true);
    ui->cmdStart->setText(QStringLiteral("Start"));
}

void frmMain::showTimeLeftInCaption()
{
    setWindowTitle(isMinimized() ? ui->txtTime->text() : QStringLiteral("Vuestrel-Divo"));
}
