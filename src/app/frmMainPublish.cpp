#include "frmMain.h"
#include "ui_frmMain.h"

#include "publish/FtpUpload.h"
#include "publish/OnlinePageAddress.h"
#include "publish/UploadSequence.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

// The upload runs on its own thread and the cycle ends when it reports back, so the window
// stays fully usable meanwhile: Stop, Reset or another interval take effect at once.
void frmMain::TransferToServer(const CaptureOptions &options)
{
    const std::optional<FtpUploadRequest> request = m_cycle->uploadRequest(options);
    if (!request) {
        UpdateStatus(UploadSequence::disabledLine());
        endCycle();
        return;
    }
    UpdateStatus(UploadSequence::sendingLine());
    if (!m_ftp->start(*request))
        endCycle(); // cannot happen while cycles do not overlap, but never hang the cycle
}

void frmMain::uploadFinished(const FtpUploadOutcome &outcome)
{
    if (!outcome.ok() && !m_shutDown)
        showFtpError(outcome.result.error);
    endCycle();
}

void frmMain::showFtpError(const QString &reason)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("FTP Error"), UploadSequence::failedText(),
        QMessageBox::Ok, this);
    box.setDetailedText(reason); // tells a wrong password from a missing folder
    box.exec();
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
