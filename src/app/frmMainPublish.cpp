#include "frmMain.h"
#include "ui_frmMain.h"

#include "publish/FtpUpload.h"
#include "publish/OnlinePageAddress.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

// The upload runs on its own thread while this waits in a local event loop, so the window
// keeps repainting and the live picture keeps moving. The cycle is still under way while
// it waits, so no tick or Capture click starts a second one.
void frmMain::TransferToServer()
{
    if (ui->chkEnableFTP->value() == 0) {
        UpdateStatus(QStringLiteral("Image/HTML files not sent (FTP disabled)"));
        return;
    }
    UpdateStatus(QStringLiteral("Sending captured image to server ..."));
    const QString image = ui->txtImageFile->text();
    const FtpUploadRequest request{ui->txtServer->text(), ui->txtUser->text(),
        ui->txtPassword->text(), ui->txtFolder->text(), image, image};
    QEventLoop wait;
    FtpUploadOutcome outcome;
    const auto sent = connect(m_ftp, &FtpUpload::sent, this,
        [this] { UpdateStatus(QStringLiteral("Captured image sent to server!")); });
    const auto done = connect(m_ftp, &FtpUpload::finished, &wait, [&](const FtpUploadOutcome &o) {
        outcome = o;
        wait.quit();
    });
    if (m_ftp->start(request))
        wait.exec();
    disconnect(sent);
    disconnect(done);
    if (!outcome.ok())
        showFtpError(outcome.result.error);
}

void frmMain::showFtpError(const QString &reason)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("FTP Error"),
        QStringLiteral("Could not transfer the image to the server!"), QMessageBox::Ok, this);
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
        QDesktopServices::openUrl(url);
        return;
    }
    QMessageBox::warning(this, QStringLiteral("Vuestrel-Divo"),
        QStringLiteral("Error accessing webcam server!  Error 5"));
}
