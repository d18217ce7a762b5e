#include "frmMain.h"
#include "ui_frmMain.h"

#include <QCoreApplication>

void frmMain::cmdSend_Click()
{
    if (!m_state.Ready)
        return;
    if (m_cycleRunning) {
        m_capturePending = true; // runs once the current cycle has ended
        return;
    }
    const bool wasCounting = m_timer1.isActive();
    m_timer1.stop();
    runCycle();
    if (wasCounting)
        m_timer1.start();
}

// One cycle at a time: the event pass inside a cycle may deliver a tick or a Capture
// click, which must not start a second cycle inside the first.
void frmMain::runCycle()
{
    m_cycleRunning = true;
    emit cycleStarted();
    TransferNow();
    m_cycleRunning = false;
    emit cycleFinished();
    if (m_capturePending) {
        m_capturePending = false;
        cmdSend_Click();
    }
}

void frmMain::TransferNow()
{
    CaptureScreen();
    CreateJPG();
    // Let the window repaint and show the new picture and lines before the upload.
    QCoreApplication::processEvents();
    TransferToServer();
}

void frmMain::CaptureScreen() { }

void frmMain::CreateJPG() { }

void frmMain::TransferToServer() { }

void frmMain::PlayWarningSound() { }
