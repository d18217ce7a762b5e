#pragma once

#include "UploadRequest.h"

#include <QString>

#include <optional>

// A finished time-lapse video sent to the bucket the picture goes to, beside it under
// "timelapse/". Only object storage takes it: a single PUT there replaces the object whole,
// while a video of many megabytes on a plain web server would need its own page anyway.
namespace VideoPublishing {

// The folder below the picture's one where the videos go.
inline QString subfolder()
{
    return QStringLiteral("timelapse/");
}

bool possible(const QString &serverText);

// The picture's upload (server, keys, folder, Public) turned into the video's: the folder
// gains the subfolder, the name on the server is the video file's own name, and no
// Cache-Control is sent (a video does not go stale after one capture interval). Empty when
// the server is not object storage.
std::optional<UploadRequest> request(const UploadRequest &picture, const QString &videoFile);

inline QString sendingLine()
{
    return QStringLiteral("Sending time-lapse video to server ...");
}
inline QString sentLine()
{
    return QStringLiteral("Time-lapse video sent to server!");
}

} // namespace VideoPublishing
