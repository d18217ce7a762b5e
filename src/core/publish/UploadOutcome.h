#pragma once

#include "TransferResult.h"

#include <QMetaType>
#include <QStringList>

#include <optional>

// How one upload ended: which step of Connect, PutFile, Disconnect failed, and why. A failed
// Disconnect still means the file arrived (sent() is true).
struct UploadOutcome
{
    enum class Step { Connect, PutFile, Disconnect };

    std::optional<Step> failedStep{}; // empty when every step succeeded
    TransferResult result{}; // the failed step's reason
    QStringList notes{}; // worth a status line, whether or not the upload went through

    bool ok() const { return !failedStep.has_value(); }
    bool sent() const { return ok() || failedStep == Step::Disconnect; }
};

Q_DECLARE_METATYPE(UploadOutcome)
