#include "frmMain.h"
#include "ui_frmMain.h"

#include "schedule/Countdown.h"
#include "schedule/CountdownText.h"

using CountdownText::ShowMinutes;

void frmMain::SetTime(qint32 seconds)
{
    m_countdown.set(seconds);
    ui->txtTime->setText(ShowMinutes(seconds));
}

void frmMain::cmdStart_Click()
{
    if (m_countdown.running())
        stopCountdown(QStringLiteral("Countdown stopped."));
    else
        startCountdown();
}

// Both reload the countdown and leave it stopped.
void frmMain::cmdReset_Click()
{
    SetTime(m_state.Interval);
    stopCountdown(QStringLiteral("Countdown stopped."));
}

void frmMain::cmbInterval_Click()
{
    if (ui->cmbInterval->currentIndex() < 0)
        return;
    SetTime(CountdownText::ConvertMinutesToSeconds(ui->cmbInterval->currentText()));
    stopCountdown(QStringLiteral("Countdown stopped."));
}

void frmMain::Timer1_Timer()
{
    const Countdown::Tick tick = m_countdown.tick(m_cycleRunning);
    if (tick.dropped)
        return;
    ui->txtTime->setText(ShowMinutes(m_state.SecondsLeft));
    if (tick.warn) {
        UpdateStatus(QStringLiteral("Image transfer in 5 seconds ..."));
        if (ui->chkSilent->value() == 0)
            PlayWarningSound();
    }
    if (tick.capture) {
        m_countdownCycle = true;
        runCycle(); // may end before it returns, or once its upload reports back
    }
    showTimeLeftInCaption();
}

// The countdown reloads after the whole cycle, upload included: 00:00 stands while the
// picture is sent, and Single Shot stops the countdown once it has gone. A Stop, Reset or
// another interval chosen meanwhile holds: the countdown is not stopped a second time.
void frmMain::endCountdownCycle()
{
    SetTime(m_state.Interval);
    if (ui->chkSingleShot->value() == 1 && m_countdown.running())
        stopCountdown(QStringLiteral("Transfers stopped."));
    showTimeLeftInCaption();
}

void frmMain::startCountdown()
{
    m_countdown.start();
    ui->cmdStart->setText(QStringLiteral("Stop"));
    m_timer1.start();
    ui->txtTime->setEnabled(false);
    UpdateStatus(QStringLiteral("Countdown started ..."));
}

void frmMain::stopCountdown(const QString &line)
{
    m_countdown.stop();
    ui->cmdStart->setText(QStringLiteral("Start"));
    m_timer1.stop();
    ui->txtTime->setEnabled(true);
    UpdateStatus(line);
}

// A Capture click holds the countdown still during its cycle; whatever the user does to the
// countdown meanwhile (Start, Stop, Reset, another interval) is what holds afterwards.
void frmMain::pauseCountdown()
{
    m_countdown.pause();
    m_timer1.stop();
}

void frmMain::resumeCountdown()
{
    if (m_countdown.resume() && !m_timer1.isActive())
        m_timer1.start();
}

void frmMain::showTimeLeftInCaption()
{
    setWindowTitle(isMinimized() ? ui->txtTime->text() : programTitle());
}
