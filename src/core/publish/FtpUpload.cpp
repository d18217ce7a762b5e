#include "FtpUpload.h"

FtpUpload::FtpUpload(FtpLimits limits, QObject *parent)
    : QObject(parent)
    , m_client(std::move(limits))
{ }

FtpUpload::~FtpUpload()
{
    if (!m_worker.joinable())
        return;
    abort();
    m_worker.join(); // its queued signals die with this object
}

void FtpUpload::abort()
{
    m_aborted = true;
    m_client.abort();
}

bool FtpUpload::start(const FtpUploadRequest &request)
{
    if (isRunning())
        return false;
    m_aborted = false;
    m_client.resetAbort();
    m_worker = std::thread([this, request] {
        const FtpUploadOutcome outcome = run(request);
        QMetaObject::invokeMethod(
            this, [this, outcome] { end(outcome); }, Qt::QueuedConnection);
    });
    return true;
}

// The order of the window's FTP steps; runs on the worker thread.
FtpUploadOutcome FtpUpload::run(const FtpUploadRequest &request)
{
    using Step = FtpUploadOutcome::Step;
    m_client.HostName(request.hostName);
    m_client.UserName(request.userName);
    m_client.UserPassword(request.userPassword);
    if (FtpResult result = m_client.Connect(); !result.ok())
        return {Step::Connect, result};
    if (m_aborted)
        return {Step::PutFile, FtpResult::failure(QStringLiteral("Upload cancelled"))};
    m_client.RemoteDirectory(request.remoteDirectory);
    m_client.LocalFile(request.localFile);
    m_client.RemoteFile(request.remoteFile);
    if (FtpResult result = m_client.PutFile(); !result.ok())
        return {Step::PutFile, result};
    QMetaObject::invokeMethod(this, &FtpUpload::sent, Qt::QueuedConnection);
    if (FtpResult result = m_client.Disconnect(); !result.ok())
        return {Step::Disconnect, result};
    return {};
}

void FtpUpload::end(const FtpUploadOutcome &outcome)
{
    m_worker.join(); // it has nothing left to do but return
    emit finished(outcome);
}
