#include "frmMain.h"
#include "ui_frmMain.h"

#include "DateTimeText.h"
#include "Sounds.h"
#include "capture/BuiltInPictures.h"
#include "capture/CaptionCompositor.h"
#include "capture/SingleImagePage.h"
#include "video/VideoCapture.h"

#include <QClipboard>
#include <QCoreApplication>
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
    if (ui->txtTitle->text() == QLatin1String("ClearRegistry")) {
        ClearRegistry();
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Clear Registry"),
            QStringLiteral("Registry Cleared"), QMessageBox::Ok, this);
        box.exec();
        return;
    }
    if (!CaptureScreen() || !CreateJPG())
        return; // the failing step said why; the next cycle starts afresh
    // Let the window repaint and show the new picture and lines before the upload.
    QCoreApplication::processEvents();
    TransferToServer();
}

bool frmMain::CaptureScreen()
{
    bool usedDefault = m_state.NoVideo;
    const QImage picture = takePicture(&usedDefault);
    const CaptionOptions options = captionOptions();
    if (ui->chkEnableCaption->value() == 1) {
        const QString now = DateTimeText::captionText(m_options.clock(), QLocale::system());
        m_canvas = CaptionCompositor::compose(picture, m_canvasSize, options, now);
    } else {
        m_canvas = CaptionCompositor::canvas(picture, m_canvasSize, options.background);
    }
    handOver(m_canvas);
    PlayTransferSound();
    UpdateStatus(usedDefault ? QStringLiteral("No video. Default image applied")
                             : QStringLiteral("Image captured"));
    return true;
}

// The device's current frame; the no-video picture when there is no device or it gave
// no frame (a lost camera must not publish a stale picture).
QImage frmMain::takePicture(bool *usedDefault)
{
    if (!m_state.NoVideo) {
        const VideoResult<QImage> frame = m_vx->GrabFrame();
        if (frame)
            return frame.value();
        *usedDefault = true;
    }
    return BuiltInPictures::imgNoVideoSource();
}

// The caption options as the "Caption" panel shows them now; only a ticked box (state 1)
// counts as on.
CaptionOptions frmMain::captionOptions() const
{
    auto on = [](const ToggleCheckBox *box) { return box->value() == 1; };
    CaptionOptions o;
    o.topLine = on(ui->chkTopCaption);
    o.bottomLine = on(ui->chkBottomCaption);
    o.split = on(ui->chkSplit);
    o.reverse = on(ui->chkReverse);
    o.centered = on(ui->chkCentered);
    o.transparent = on(ui->chkTransparent);
    o.frameOn = on(ui->chkFrame);
    o.frameSize = ui->cmbFrames->currentIndex() < 0 ? 0 : ui->cmbFrames->currentText().toInt();
    o.fontName = ui->cmbFontName->currentIndex() < 0 ? QString() : ui->cmbFontName->currentText();
    o.fontSize = ui->cmbFontSize->currentIndex() < 0 ? 0 : ui->cmbFontSize->currentText().toInt();
    o.bold = on(ui->chkBold);
    o.italic = on(ui->chkItalic);
    o.underline = on(ui->chkUnderScore);
    o.textColor = ui->lblFGColor->color();
    o.bandColor = ui->lblBGColor->color();
    o.frameColor = ui->lblFrameColor->color();
    o.title = ui->txtTitle->text();
    o.background = palette().color(QPalette::Button);
    return o;
}

// The picture reaches the image component through the clipboard, which keeps it: after
// every hand-over the user can paste the last capture.
void frmMain::handOver(const QImage &picture)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(picture);
    ui->Picture2->PasteFromClipboard();
}

bool frmMain::CreateJPG()
{
    const FileWriteResult saved
        = ui->Picture2->SaveJpeg(ui->txtImageFile->text(), 95, false, false);
    if (!saved.ok()) {
        UpdateStatus(saved.error);
        return false;
    }
    UpdateStatus(QStringLiteral("Image saved to file."));
    ++m_state.ImageCount;
    return CreateSingleImageHTMLFile();
}

bool frmMain::CreateSingleImageHTMLFile()
{
    const SingleImagePage::Content page{
        ui->txtTitle->text(), ui->txtImageFile->text(), m_state.iWidth, m_state.iHeight};
    const FileWriteResult written = SingleImagePage::write(ui->txtHTMLfile->text(), page);
    UpdateStatus(
        written.ok() ? QStringLiteral("Single image HTML file saved locally") : written.error);
    return written.ok();
}

void frmMain::InitializeImages()
{
    QImage chosen = BuiltInPictures::imgNoImageCaptured();
    if (m_state.NoVideo) {
        chosen = BuiltInPictures::imgNoVideoSource();
    } else if (QFileInfo(ui->txtImageFile->text()).isFile()) {
        ui->Picture2->LoadFromFile(ui->txtImageFile->text()); // the clipboard stays as it was
        return;
    }
    m_canvas = chosen;
    handOver(m_canvas);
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
