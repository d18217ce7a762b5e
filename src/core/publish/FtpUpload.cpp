#include "FtpUpload.h"

#include "UploadSequence.h"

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

FtpUploadOutcome FtpUpload::run(const FtpUploadRequest &request)
{
    return UploadSequence::run(
        m_client, request, [this] { return m_aborted.load(); },
        [this] { QMetaObject::invokeMethod(this, &FtpUpload::sent, Qt::QueuedConnection); });
}

void FtpUpload::end(const FtpUploadOutcome &outcome)
{
    m_worker.join(); // it has nothing left to do but return
    emit finished(outcome);
}
