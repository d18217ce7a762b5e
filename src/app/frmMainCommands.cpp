#include "frmMain.h"
#include "ui_frmMain.h"

#include "ArchiveDialog.h"
#include "CaptionDialog.h"
#include "PicturePrinter.h"
#include "PublishingDialog.h"
#include "archive/ArchiveSettings.h"
#include "capture/CaptionSettings.h"
#include "commands/MailLinks.h"
#include "commands/OnlineUpdate.h"
#include "frmAbout.h"
#include "program/DisplayText.h"
#include "publish/PublishingSettings.h"
#include "publish/VideoPublishing.h"
#include "settings/SettingsFile.h"
#include "video/VideoCapture.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrinter>

// Saves the last capture under a name the user picks. The dialog starts in the folder of
// the program's own files and does not ask before replacing a file.
void frmMain::saveAs(const QString &suffix)
{
    QFileDialog dialog(this, QStringLiteral("Save As"), QDir::currentPath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(QStringLiteral("Image Files (*.%1)").arg(suffix));
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(QStringLiteral("*.") + suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString name = dialog.selectedFiles().constFirst();
    FileWriteResult saved;
    if (suffix == QLatin1String("bmp"))
        saved = ui->Picture2->SaveBmp(name);
    else if (suffix == QLatin1String("gif"))
        saved = ui->Picture2->SaveGif(name);
    else
        saved = ui->Picture2->SaveJpeg(name, 100);
    if (!saved.ok())
        UpdateStatus(saved.error); // the user asked for this file: say why there is none
}

void frmMain::mnuCopy_Click()
{
    QGuiApplication::clipboard()->clear();
    ui->Picture2->CopyToClipboard();
    UpdateStatus(QStringLiteral("Last captured image copied to clipboard"));
}

void frmMain::mnuCopyWebCam_Click()
{
    const VideoStatus copied = m_vx->CopyFrameToClipboard();
    UpdateStatus(copied ? QStringLiteral("WebCam image copied to clipboard")
                        : QStringLiteral("WebCam image not copied: ") + copied.error());
}

void frmMain::mnuPrint_Click()
{
    if (const PicturePrinter::Failure failure
        = PicturePrinter().print(ui->Picture2->picture(), 0.5))
        UpdateStatus(*failure);
}

void frmMain::mnuEmailDefault_Click()
{
    mnuCopy_Click();
    UpdateStatus(QStringLiteral("Image is on the clipboard for pasting into email."));
    const QUrl link = MailLinks::capturedImage(ui->txtTitle->text());
    if (!link.isValid()) {
        UpdateStatus(QStringLiteral("Error opening default email software"));
        QMessageBox::warning(
            this, QStringLiteral("Send Email to Author"), QStringLiteral("Error sending email!"));
        return;
    }
    m_options.urlOpener(link);
    UpdateStatus(QStringLiteral("Default email software opened with image"));
}

void frmMain::mnuOnlineUpdate_Click()
{
    // Asking to close for an update that cannot happen here would only mislead.
    if (const auto note = OnlineUpdate::packageManagedNote(m_options.programFolder)) {
        QMessageBox::information(
            this, QStringLiteral("Online Update"), DisplayText::escaped(*note));
        return;
    }
    const auto answer = QMessageBox::information(this, QStringLiteral("Online Update"),
        QStringLiteral("Vuestrel-Divo will close to check for online updates!"),
        QMessageBox::Ok | QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return;
    if (const OnlineUpdate::Failure failure
        = OnlineUpdate(m_options.updaterStarter)
              .run(m_options.programFolder, QDir::currentPath())) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Patchwell"),
            QStringLiteral("Error updating Vuestrel-Divo.  Close all programs and try again!"),
            QMessageBox::Ok, this);
        box.setDetailedText(DisplayText::escaped(*failure));
        box.exec();
        return;
    }
    close();
}

void frmMain::mnuAbout_Click()
{
    frmAbout about(this);
    about.centreOver(this);
    about.exec();
}

// The archive's settings take effect at the next capture and are kept in the settings
// file at once, beside the window's own, which are saved when the window closes.
void frmMain::mnuArchive_Click()
{
    ArchiveDialog dialog(m_archiveOptions, this);
    dialog.allowPublishing(VideoPublishing::possible(ui->txtServer->text()));
    connect(&dialog, &ArchiveDialog::publishRequested, this, &frmMain::publishTimeLapse);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_archiveOptions = dialog.options();
    if (!ArchiveSettings::write(m_archiveOptions))
        UpdateStatus(
            QStringLiteral("Archive settings could not be saved to ") + SettingsFile::path());
}

// Like the archive's, kept in the settings file at once and used from the next upload on.
void frmMain::mnuPublishing_Click()
{
    PublishingDialog dialog(m_publishingOptions, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_publishingOptions = dialog.options();
    if (!PublishingSettings::write(m_publishingOptions))
        UpdateStatus(
            QStringLiteral("Publishing settings could not be saved to ") + SettingsFile::path());
}

// Like the archive's, kept in the settings file at once; the next capture draws them, and with
// Auto-Refresh on that capture comes at once, as after a change in the caption group.
void frmMain::mnuCaption_Click()
{
    CaptionDialog dialog(m_captionExtras, m_options.clock(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_captionExtras = dialog.extras();
    if (!CaptionSettings::write(m_captionExtras))
        UpdateStatus(
            QStringLiteral("Caption settings could not be saved to ") + SettingsFile::path());
    AutoRefresh();
}
