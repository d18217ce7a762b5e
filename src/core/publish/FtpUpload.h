#pragma once

#include "FtpLimits.h"
#include "FtpUploadOutcome.h"
#include "FtpUploadRequest.h"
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
class FtpUpload : public QObject
{
    Q_OBJECT
public:
    explicit FtpUpload(FtpLimits limits = {}, QObject *parent = nullptr);
    ~FtpUpload() override; // aborts a running upload and waits for it

    bool start(const FtpUploadRequest &request); // false while one is running
    bool isRunning() const { return m_worker.joinable(); }
    void abort();

signals:
    void sent();
    void finished(const FtpUploadOutcome &outcome);

private:
    FtpUploadOutcome run(const FtpUploadRequest &request);
    static FtpUploadOutcome notLoaded();
    void end(const FtpUploadOutcome &outcome);

    FtpLimits m_limits;
    std::unique_ptr<Uploader> m_client;
    std::thread m_worker;
    std::atomic_bool m_aborted = false;
};
