#include "frmMain.h"
#include "ui_frmMain.h"

#include "FormatDialog.h"
#include "NetworkCameraDialog.h"
#include "Sounds.h"
#include "SourceDialog.h"
#include "settings/SettingsFile.h"
#include "video/BuiltInPictures.h"
#include "video/CameraSession.h"
#include "video/NetworkCameraSettings.h"
#include "video/VideoDeviceFactory.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

// The views were laid out for the stored size; when the device (or its absence) leaves
// another size in force, lay them out again so that views, canvas and page agree.
void frmMain::ConnectToVideoSource()
{
    const QSize stored(m_state.iWidth, m_state.iHeight);
    const CameraSession::Connection connection = m_camera->connect(m_state.iWidth, m_state.iHeight);
    m_state.NoVideo = connection.noVideo;
    if (stored != QSize(m_state.iWidth, m_state.iHeight)) {
        SetControlDimensions();
        SetLayout();
    }
    ui->mnuSource->setEnabled(m_vx->hasDeviceDialogs() || m_state.NoVideo);
    ui->mnuFormat->setEnabled(m_vx->hasDeviceDialogs() || m_state.NoVideo);
    if (!connection.error) {
        UpdateStatus(connection.statusLine);
        return;
    }
    UpdateStatus(QStringLiteral("Error connecting to video source"));
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Connect to Video Source"),
        QStringLiteral("Error connecting to video source!"), QMessageBox::Ok, this);
    box.setDetailedText(*connection.error);
    box.exec();
}

void frmMain::mnuSource_Click()
{
    if (m_state.NoVideo) {
        refuseWithoutDevice(QStringLiteral("No video source. Source dialog not available."));
        return;
    }
    SourceDialog dialog(*m_vx, this);
    dialog.exec();
}

void frmMain::mnuFormat_Click()
{
    const QSize before(m_state.iWidth, m_state.iHeight);
    if (m_state.NoVideo) {
        refuseWithoutDevice(QStringLiteral("No video source. Format dialog not available."));
    } else {
        FormatDialog dialog(*m_vx, this);
        dialog.exec();
        m_vx->GetFrameSize(m_state.iWidth, m_state.iHeight);
    }
    applyFrameSizeAfterCycle(before);
}

// The choice is kept in the settings and the password in the keyring; the camera changes at
// once (VUESTREL_VIDEO, where it is set, still chooses the camera while it is).
void frmMain::mnuNetworkCamera_Click()
{
    NetworkCameraDialog dialog(
        NetworkCameraSettings::read(), NetworkCameraSettings::password().value_or(QString()), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!NetworkCameraSettings::write(dialog.options()))
        UpdateStatus(QStringLiteral("Network camera settings could not be saved to %1")
                         .arg(SettingsFile::path()));
    if (!NetworkCameraSettings::setPassword(dialog.password()))
        UpdateStatus(QStringLiteral("The camera's password was not kept: no desktop keyring"));
    if (!qEnvironmentVariable(VideoDeviceFactory::environmentVariable).isEmpty())
        return;
    const QSize before(m_state.iWidth, m_state.iHeight);
    m_vx->changeDevice();
    ConnectToVideoSource();
    applyFrameSizeAfterCycle(before);
}

void frmMain::setFrameSizeFromMenu(qint32 width, qint32 height)
{
    const QSize before(m_state.iWidth, m_state.iHeight);
    if (m_state.NoVideo) {
        refuseWithoutDevice(QStringLiteral("No video source"));
    } else {
        m_state.iWidth = width;
        m_state.iHeight = height;
        if (const VideoStatus status = m_vx->SetFrameSize(m_state.iWidth, m_state.iHeight);
            !status) {
            // A size the device could not take changes nothing: the views, the picture and
            // the JPEG stay, and the device is asked for the old size again (a lost camera
            // would otherwise come back at the refused one).
            UpdateStatus(status.error());
            m_state.iWidth = before.width();
            m_state.iHeight = before.height();
            m_vx->SetFrameSize(m_state.iWidth, m_state.iHeight);
        }
    }
    applyFrameSizeAfterCycle(before);
}

// The cycle under way may still be sending the JPEG of the old size: the views, the held
// picture and the JPEG change once it has ended. Several changes meanwhile count as one,
// from the size in force when the first was made.
void frmMain::applyFrameSizeAfterCycle(QSize before)
{
    if (!m_cycleRunning)
        ApplyFrameSize(before);
    else if (!m_frameSizeBefore)
        m_frameSizeBefore = before;
}

void frmMain::refuseWithoutDevice(const QString &line)
{
    UpdateStatus(line);
    m_sounds->beep();
}

// Brings the views, the window and the held picture in line with the size now in force.
// A size the device refused counts as the same size and keeps the last picture; a real
// change deletes the picture of the old size.
void frmMain::ApplyFrameSize(QSize before)
{
    SetControlDimensions();
    SetLayout();
    const QString jpeg = ui->txtImageFile->text();
    const bool exists = QFileInfo(jpeg).isFile();
    if (before != QSize(m_state.iWidth, m_state.iHeight)) {
        if (exists && !QFile::remove(jpeg))
            UpdateStatus(QStringLiteral("Cannot delete %1").arg(jpeg));
        m_canvas = BuiltInPictures::imgNoImageCaptured();
        handOver(m_canvas);
    } else if (m_state.NoVideo) {
        m_canvas = BuiltInPictures::imgNoVideoSource();
        handOver(m_canvas);
    } else if (exists) {
        if (const FileWriteResult loaded = ui->Picture2->LoadFromFile(jpeg); !loaded.ok())
            UpdateStatus(loaded.error);
    }
    UpdateStatus(
        QStringLiteral("Dimensions:  W: %1 ... H: %2").arg(m_state.iWidth).arg(m_state.iHeight));
}
