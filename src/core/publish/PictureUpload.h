#pragma once

#include "UploadOutcome.h"
#include "UploadRequest.h"

#include <QString>
#include <QStringList>

#include <optional>

// The upload that follows a cycle's files, told the same way by the window and by the
// headless command: whether to send at all, and the lines before, during and after.
namespace PictureUpload {

struct Start
{
    std::optional<UploadRequest> request; // what to send; nullopt: nothing is sent
    QString line; // what to tell the user now
};

// `request` is nullopt when uploads are off. The example server a fresh installation comes
// with gets no attempt: there is nothing to fail at there, only a setting to make.
Start start(std::optional<UploadRequest> request);

QString sentLine();
// The error box's text; the box's details say why.
QString failedText();
// A failure as one line, for a log or a terminal.
QString failedLine(const QString &reason);

} // namespace PictureUpload
