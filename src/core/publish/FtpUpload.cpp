/*
 * Runs uploads on a worker thread and brings their results back through the event loop of the
 * owning thread. The joinable thread itself is the "running" state, so it lasts until end() has
 * joined it, not merely until the transfer is over.
 */
#include "FtpUpload.h"

#include "TransferModule.h"

FtpUpload::FtpUpload(FtpLimits limits, QObject *parent)
    : QObject(parent)
    , m_limits(std::move(limits))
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
    if (m_client)
        m_client->abort();
}

bool FtpUpload::start(const FtpUploadRequest &request)
{
    if (isRunning())
        return false;
    // Cleared before the thread exists, so an abort() made after start() returns is not wiped out.
    m_aborted = false;
    if (!m_client)
        m_client = TransferModule::newUploader(m_limits);
    if (m_client)
        m_client->resetAbort();
    m_worker = std::thread([this, request] {
        const FtpUploadOutcome outcome = m_client ? run(request) : notLoaded();
        QMetaObject::invokeMethod(
            this, [this, outcome] { end(outcome); }, Qt::QueuedConnection);
    });
    return true;
}

FtpUploadOutcome FtpUpload::notLoaded()
{
    return {
        FtpUploadOutcome::Step::Connect, FtpResult::failure(TransferModule::unavailableReason())};
}

FtpUploadOutcome FtpUpload::run(const FtpUploadRequest &request)
{
    return m_client->run(
        request, [this] { return m_aborted.load(); },
        [this] { QMetaObject::invokeMethod(this, &FtpUpload::sent, Qt::QueuedConnection); });
}

void FtpUpload::end(const FtpUploadOutcome &outcome)
{
    // Joining before the signal makes isRunning() false, so a slot connected to finished() can
    // call start() again.
    m_worker.join(); // it has nothing left to do but return
    emit finished(outcome);
}
