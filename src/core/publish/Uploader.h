#pragma once

#include "TransferLimits.h"
#include "UploadOutcome.h"
#include "UploadRequest.h"

#include <atomic>
#include <functional>
#include <memory>

// One upload of the picture at a time (Connect, PutFile, Disconnect), reached through the
// upload library that is loaded only when a picture is to be sent (TransferModule).
class Uploader
{
public:
    // Called once the picture is on the server, before Disconnect.
    using SentCallback = std::function<void()>;
    // Asked between the steps; true stops the upload before the next one.
    using AbortCheck = std::function<bool()>;

    virtual ~Uploader() = default;

    // A new uploader from the transfer module, which this loads first; null when it cannot
    // be loaded (TransferModule::unavailableReason() then says why).
    static std::unique_ptr<Uploader> fromModule(const TransferLimits &limits);

    virtual UploadOutcome run(
        const UploadRequest &request, const AbortCheck &aborted, const SentCallback &sent)
        = 0;
    // May be called from any thread: the running step fails soon after, and so does every
    // later one until resetAbort().
    virtual void abort() = 0;
    virtual void resetAbort() = 0;
    // A flag raised elsewhere (a signal handler) that aborts like abort(); it must outlive
    // the uploader.
    virtual void abortWhen(const std::atomic_bool *flag) = 0;
};
