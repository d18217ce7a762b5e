#include "frmMain.h"
#include "ui_frmMain.h"

#include "program/DisplayText.h"
#include "publish/OnlinePageAddress.h"
#include "publish/PictureUpload.h"
#include "publish/UploadJob.h"
#include "publish/VideoPublishing.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

// The upload runs on its own thread and the cycle ends when it reports back, so the window
// stays fully usable meanwhile: Stop, Reset or another interval take effect at once.
void frmMain::TransferToServer(const CaptureOptions &options)
{
    const PictureUpload::Start upload = PictureUpload::start(m_cycle->uploadRequest(options));
    UpdateStatus(upload.line);
    if (!upload.request) {
        endCycle();
        return;
    }
    if (m_cycleEvent)
        m_cycleEvent->uploaded = false; // until the upload reports back
    if (!m_upload->start(*upload.request))
        endCycle(); // cannot happen while cycles do not overlap, but never hang the cycle
}

void frmMain::uploadFinished(const UploadOutcome &outcome)
{
    for (const QString &note : outcome.notes)
        UpdateStatus(note);
    if (m_cycleEvent)
        m_cycleEvent->uploaded = outcome.ok();
    if (!outcome.ok() && !m_shutDown)
        showFtpError(outcome.result.error);
    else if (outcome.ok())
        uploadWorksAgain();
    endCycle();
}

// The same server, keys and bucket as the picture, whether or not pictures are being sent:
// ticking "Publish" in the archive dialog asked for this one video.
void frmMain::publishTimeLapse(const QString &video)
{
    const CaptureOptions o = captureOptions();
    const std::optional<UploadRequest> request
        = VideoPublishing::request({.hostName = o.server,
                                       .userName = o.user,
                                       .userPassword = o.password,
                                       .remoteDirectory = o.folder,
                                       .publicRead = o.publishing.publicRead},
            video);
    if (!request)
        return; // the dialog only asks for a server that takes videos
    if (m_videoUpload->isRunning()) {
        UpdateStatus(QStringLiteral("%1 not sent: the previous video is still being sent")
                         .arg(QDir::toNativeSeparators(video)));
        return;
    }
    UpdateStatus(VideoPublishing::sendingLine());
    m_videoUpload->start(*request);
}

void frmMain::videoUploadFinished(const UploadOutcome &outcome)
{
    for (const QString &note : outcome.notes)
        UpdateStatus(note);
    if (!outcome.ok() && !m_shutDown)
        showFtpError(outcome.result.error);
}

// Nobody may be watching: the box must not hold the next cycle, which may well succeed. One
// box stands for every failure until it is closed, with the latest reason and how many
// failed; the status log keeps each reason.
void frmMain::showFtpError(const QString &reason)
{
    ++m_failedUploads;
    UpdateStatus(QStringLiteral("Upload failed: ") + reason);
    if (!m_ftpErrorBox) {
        m_ftpErrorBox = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("FTP Error"),
            PictureUpload::failedText(), QMessageBox::Ok, this);
        m_ftpErrorBox->setObjectName(QStringLiteral("FtpErrorBox"));
        m_ftpErrorBox->setAttribute(Qt::WA_DeleteOnClose);
        m_ftpErrorBox->setWindowModality(Qt::NonModal);
        m_failuresInBox = 0;
    }
    ++m_failuresInBox;
    // The reason tells a wrong password from a missing folder.
    const QString detail = QStringLiteral("%1\n\nFailed uploads since this message appeared: %2")
                               .arg(DisplayText::escaped(reason))
                               .arg(m_failuresInBox);
    m_ftpErrorBox->setDetailedText(detail);
    m_ftpErrorBox->show();
}

void frmMain::uploadWorksAgain()
{
    if (m_failedUploads == 0)
        return;
    UpdateStatus(
        QStringLiteral("Upload to the server works again (after %1 failed)").arg(m_failedUploads));
    m_failedUploads = 0;
}

void frmMain::mnuLocalSingle_Click()
{
    const QFileInfo page(ui->txtHTMLfile->text());
    if (!page.isFile()) {
        UpdateStatus(QStringLiteral("Local single-image HTML file not found!"));
        return;
    }
    openInDesktop(QUrl::fromLocalFile(page.absoluteFilePath()));
}

void frmMain::mnuOnlineSingle_Click()
{
    const QString address = OnlinePageAddress::build(ui->txtServer->text(), ui->txtFolder->text(),
        ui->txtHTMLfile->text(), ui->chkRemovePH->value() == 1);
    openInDesktop(QUrl(address));
}

// Whether the browser could show the page is not our business; only an address that is
// no address at all is reported.
void frmMain::openInDesktop(const QUrl &url)
{
    if (url.isValid()) {
        m_options.urlOpener(url);
        return;
    }
    QMessageBox::warning(this, QStringLiteral("Vuestrel-Divo"),
        QStringLiteral("Error accessing webcam server!  Error 5"));
}
