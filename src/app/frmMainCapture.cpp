#include "frmMain.h"
#include "ui_frmMain.h"

#include "Sounds.h"
#include "capture/StoredCaptureSettings.h"
#include "video/BuiltInPictures.h"
#include "video/CameraSession.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

void frmMain::cmdSend_Click()
{
    if (!m_state.Ready)
        return;
    if (m_cycleRunning) {
        m_capturePending = true; // runs once the current cycle has ended
        return;
    }
    pauseCountdown();
    runCycle();
}

// One cycle at a time: a tick that falls due during a cycle is dropped, and a Capture
// request waits for the cycle's end.
void frmMain::runCycle()
{
    m_cycleRunning = true;
    emit cycleStarted();
    TransferNow();
}

// What the user asked for while the cycle ran takes effect now, in the order it matters:
// the frame size first, so that a waiting capture is taken at the new size.
void frmMain::endCycle()
{
    m_cycleRunning = false;
    reportCycleEnd();
    emit cycleFinished();
    if (m_shutDown)
        return;
    if (std::exchange(m_countdownCycle, false))
        endCountdownCycle();
    if (const std::optional<QSize> before = std::exchange(m_frameSizeBefore, std::nullopt))
        ApplyFrameSize(*before);
    resumeCountdown();
    if (std::exchange(m_capturePending, false))
        cmdSend_Click();
}

void frmMain::TransferNow()
{
    if (ui->txtTitle->text() == QLatin1String("ClearRegistry")) {
        ClearRegistry();
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Clear Registry"),
            QStringLiteral("Registry Cleared"), QMessageBox::Ok, this);
        box.exec();
        endCycle();
        return;
    }
    const CaptureOptions options = captureOptions();
    const QDateTime moment = m_options.clock();
    const CaptureCycle::Outcome outcome = m_cycle->run(options, *m_camera, moment);
    CaptureScreen(outcome);
    CreateJPG(outcome);
    noteCapture(outcome, moment);
    if (outcome.ok())
        TransferToServer(options);
    else
        endCycle(); // the failing step said why; the next cycle starts afresh
}

// The composed picture reaches the image view, the clipboard and the speaker.
void frmMain::CaptureScreen(const CaptureCycle::Outcome &outcome)
{
    m_canvas = outcome.picture;
    handOver(m_canvas);
    PlayTransferSound();
}

void frmMain::CreateJPG(const CaptureCycle::Outcome &outcome)
{
    for (const QString &line : outcome.statusLines)
        UpdateStatus(line);
    if (!outcome.archiveError.isEmpty())
        UpdateStatus(outcome.archiveError);
    if (!outcome.ok())
        UpdateStatus(outcome.error);
    if (outcome.jpegWritten)
        ++m_state.ImageCount;
}

// The controls as they are at the moment the cycle starts, taken through the texts they
// would be saved as: the headless command reads the same texts from the settings file, so
// both turn them into a cycle's options in one place.
CaptureOptions frmMain::captureOptions() const
{
    CaptureOptions o = StoredCaptureSettings::fromTexts(
        [this](const SettingKey &key) -> std::optional<QString> { return settingText(key); });
    o.caption.extras = m_captionExtras;
    o.archive = m_archiveOptions;
    o.publishing = m_publishingOptions;
    return o;
}

// The image component holds the picture that Save As, Copy and Print act on. The clipboard
// gets it too, so that the user can paste the last capture; a desktop may refuse the
// clipboard to a program without the focus, or have none, and the view must not depend on it.
void frmMain::handOver(const QImage &picture)
{
    ui->Picture2->setPicture(picture);
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(picture);
}

// A damaged picture from an earlier run is not shown as a blank view that Save As, Copy and
// Print would then act on: the no-image picture stands in, and the caller is told why.
std::optional<QString> frmMain::InitializeImages()
{
    QImage chosen = BuiltInPictures::imgNoImageCaptured();
    std::optional<QString> unreadable;
    if (m_state.NoVideo) {
        chosen = BuiltInPictures::imgNoVideoSource();
    } else if (QFileInfo(ui->txtImageFile->text()).isFile()) {
        const FileWriteResult loaded = ui->Picture2->LoadFromFile(ui->txtImageFile->text());
        if (loaded.ok())
            return std::nullopt; // the clipboard stays as it was
        unreadable = loaded.error;
    }
    m_canvas = chosen;
    handOver(m_canvas);
    return unreadable;
}

void frmMain::PlayTransferSound()
{
    if (ui->chkSilent->value() != 1)
        m_sounds->play(QStringLiteral("camera.wav"));
}

void frmMain::PlayWarningSound()
{
    if (ui->chkSilent->value() != 1)
        m_sounds->play(QStringLiteral("smile.wav"));
}
