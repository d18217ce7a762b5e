#pragma once

#include "AbortFlag.h"
#include "TransferLimits.h"
#include "UploadOutcome.h"
#include "UploadRequest.h"
#include "Uploader.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>

// Runs Connect, PutFile and Disconnect of one Uploader on a worker thread, so the window
// keeps repainting while the server takes its time. The signals arrive on the thread that
// owns this object: sent() once PutFile has succeeded (before Disconnect), then finished().
// One upload at a time; the uploader and its connection are kept between uploads. The
// upload library is loaded by the first upload.
class UploadJob : public QObject
{
    Q_OBJECT
public:
    explicit UploadJob(TransferLimits limits = {}, QObject *parent = nullptr);
    ~UploadJob() override; // aborts a running upload and waits for it

    bool start(const UploadRequest &request); // false while one is running
    bool isRunning() const { return m_worker.joinable(); }
    void abort();

signals:
    void sent();
    void finished(const UploadOutcome &outcome);

private:
    UploadOutcome run(const UploadRequest &request);
    static UploadOutcome notLoaded();
    void end(const UploadOutcome &outcome);

    TransferLimits m_limits;
    std::unique_ptr<Uploader> m_client;
    std::thread m_worker;
    AbortFlag m_abort;
};
