/*
 * Runs an upload on a worker thread and posts the results to the owning thread's event loop. The
 * job counts as running until end() joins the worker there.
 */
#include "UploadJob.h"

#include "module/TransferModule.h"

UploadJob::UploadJob(TransferLimits limits, QObject *parent)
    : QObject(parent)
    , m_limits(std::move(limits))
{ }

UploadJob::~UploadJob()
{
    if (!m_worker.joinable())
        return;
    abort();
    m_worker.join(); // its queued signals die with this object
}

void UploadJob::abort()
{
    // The flag stops the upload between steps; the client's own abort breaks off the step in
    // progress.
    m_abort.raise();
    if (m_client)
        m_client->abort();
}

bool UploadJob::start(const UploadRequest &request)
{
    if (isRunning())
        return false;
    m_abort.reset();
    if (!m_client)
        m_client = Uploader::fromModule(m_limits);
    // The client is kept between uploads, so an earlier abort would otherwise fail this one too.
    if (m_client)
        m_client->resetAbort();
    m_worker = std::thread([this, request] {
        const UploadOutcome outcome = m_client ? run(request) : notLoaded();
        QMetaObject::invokeMethod(
            this, [this, outcome] { end(outcome); }, Qt::QueuedConnection);
    });
    return true;
}

UploadOutcome UploadJob::notLoaded()
{
    return {.failedStep = UploadOutcome::Step::Connect,
        .result = TransferResult::failure(TransferModule::unavailableReason())};
}

UploadOutcome UploadJob::run(const UploadRequest &request)
{
    return m_client->run(
        request, [this] { return m_abort.raised(); },
        [this] { QMetaObject::invokeMethod(this, &UploadJob::sent, Qt::QueuedConnection); });
}

void UploadJob::end(const UploadOutcome &outcome)
{
    // Joined before the signal, so a slot on finished() can start the next upload.
    m_worker.join(); // it has nothing left to do but return
    emit finished(outcome);
}
