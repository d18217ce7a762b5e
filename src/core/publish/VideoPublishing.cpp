/*
 * Derives a video's upload request from the picture's when the server is object storage.
 */
#include "VideoPublishing.h"

#include "publish/s3/S3Endpoint.h"

#include <QFileInfo>

namespace VideoPublishing {

bool possible(const QString &serverText)
{
    return S3Endpoint::isS3(serverText);
}

std::optional<UploadRequest> request(const UploadRequest &picture, const QString &videoFile)
{
    if (!possible(picture.hostName))
        return std::nullopt;
    UploadRequest video = picture;
    QString folder = picture.remoteDirectory;
    // Both "cam" and "cam/" end up as "cam/timelapse/"; an empty folder gives "/timelapse/".
    if (!folder.endsWith(u'/'))
        folder += u'/';
    video.remoteDirectory = folder + subfolder();
    video.localFile = videoFile;
    video.remoteFile = QFileInfo(videoFile).fileName();
    video.cacheSeconds = 0;
    return video;
}

} // namespace VideoPublishing
