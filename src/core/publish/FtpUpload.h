#pragma once

#include "FtpClient.h"
#include "FtpUploadOutcome.h"
#include "FtpUploadRequest.h"

#include <QObject>

#include <atomic>

#include <thread>

// Runs Connect, PutFile and Disconnect of one FtpClient on a worker thread, so the window
// keeps repainting while the server takes its time. The signals arrive on the thread that
// owns this object: sent() once PutFile has succeeded (before Disconnect), then finished().
// One upload at a time; the client and its connection are kept between uploads.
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
    void end(const FtpUploadOutcome &outcome);

    FtpClient m_client;
    std::thread m_worker;
    std::atomic_bool m_aborted = false;
};
