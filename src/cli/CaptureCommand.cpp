#include "CaptureCommand.h"

#include "video/VideoDeviceFactory.h"

#include <QDateTime>

#include <cstdio>

namespace {

// Flushed at once: another program may follow the lines as they come.
void printLine(FILE *stream, const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

QString deviceChoice(const CaptureCommandLine &line)
{
    return line.device.value_or(qEnvironmentVariable(VideoDeviceFactory::environmentVariable));
}

} // namespace

CaptureCommand::CaptureCommand(const CaptureCommandLine &line, const QString &workingFolder)
    : m_line(line)
    , m_source(deviceChoice(line))
    , m_run(workingFolder)
{
    m_next.setSingleShot(true);
    connect(&m_next, &QTimer::timeout, this, &CaptureCommand::cycle);
    connect(&m_stop, &StopSignal::stopRequested, &m_loop, &QEventLoop::quit);
}

int CaptureCommand::exec()
{
    if (!prepare())
        return 1;
    m_next.start(0);
    m_loop.exec();
    printWhere();
    return m_failed ? 1 : 0;
}

bool CaptureCommand::prepare()
{
    m_settings = StoredCaptureSettings::read();
    // In the window this title wipes the stored settings instead of capturing; here the
    // settings are never changed, so nothing is done at all.
    if (m_settings.title == QLatin1String("ClearRegistry")) {
        fail(QStringLiteral("The title \"ClearRegistry\" asks the window to clear the settings; "
                            "nothing captured"));
        return false;
    }
    const VideoStatus connected = m_source.connect(m_settings.iWidth, m_settings.iHeight);
    if (!connected) {
        fail(QStringLiteral("Cannot connect to the video source: ") + connected.error());
        return false;
    }
    return true;
}

void CaptureCommand::cycle()
{
    PictureSource::Picture taken = m_source.take();
    if (taken.image.isNull()) {
        fail(QStringLiteral("Cannot take a picture: ") + taken.error);
        afterCycle();
        return;
    }
    const CaptureRun::Outcome outcome
        = m_run.run(m_settings, std::move(taken.image), taken.source, QDateTime::currentDateTime());
    for (const QString &line : outcome.statusLines)
        printLine(stdout, line);
    if (!outcome.ok()) {
        fail(outcome.error);
    } else {
        m_imagePath = outcome.imagePath;
        m_pagePath = outcome.pagePath;
        if (!m_line.noUpload)
            upload();
    }
    afterCycle();
}

// The same sequence and lines as the window's upload, without the message box: a failure
// is the command's failure, with the technical reason on standard error.
void CaptureCommand::upload()
{
    if (!m_settings.enableFtp) {
        printLine(stdout, QStringLiteral("Image/HTML files not sent (FTP disabled)"));
        return;
    }
    printLine(stdout, QStringLiteral("Sending captured image to server ..."));
    m_ftp.HostName(m_settings.server);
    m_ftp.UserName(m_settings.user);
    m_ftp.UserPassword(m_settings.password);
    FtpResult result = m_ftp.Connect();
    if (result.ok()) {
        m_ftp.RemoteDirectory(m_settings.folder);
        m_ftp.LocalFile(m_imagePath);
        m_ftp.RemoteFile(m_settings.imageFile);
        result = m_ftp.PutFile();
    }
    if (!result.ok()) {
        fail(QStringLiteral("Could not transfer the image to the server: ") + result.error);
        return;
    }
    printLine(stdout, QStringLiteral("Captured image sent to server!"));
    m_ftp.Disconnect();
}

// A failed cycle does not stop a repeating run: as in the window, the next one starts
// afresh, and the exit status tells that something went wrong.
void CaptureCommand::afterCycle()
{
    ++m_cyclesDone;
    const qint64 wanted = m_line.cycles();
    if (wanted > 0 && m_cyclesDone >= wanted)
        m_loop.quit();
    else
        m_next.start(m_line.everySeconds.value_or(0) * 1000);
}

void CaptureCommand::fail(const QString &reason)
{
    m_failed = true;
    printLine(stderr, reason);
}

void CaptureCommand::printWhere() const
{
    if (m_imagePath.isEmpty())
        return;
    printLine(stdout, QStringLiteral("Picture: %1  Web page: %2").arg(m_imagePath, m_pagePath));
}
