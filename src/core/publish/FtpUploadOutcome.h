#pragma once

#include "FtpResult.h"

#include <QMetaType>
#include <QStringList>

#include <optional>

// How one upload ended: which step of Connect, PutFile, Disconnect failed, and why. A failed
// Disconnect still means the file arrived (sent() is true).
struct FtpUploadOutcome
{
    enum class Step { Connect, PutFile, Disconnect };

    std::optional<Step> failedStep; // empty when every step succeeded
    FtpResult result; // the failed step's reason
    QStringList notes; // worth a status line, whether or not the upload went through

    bool ok() const { return !failedStep.has_value(); }
    bool sent() const { return ok() || failedStep == Step::Disconnect; }
};

Q_DECLARE_METATYPE(FtpUploadOutcome)
