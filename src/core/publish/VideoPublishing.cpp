#include "VideoPublishing.h"

#include "S3Endpoint.h"

#include <QFileInfo>

namespace VideoPublishing {

bool possible(const QString &serverText)
{
    return S3Endpoint::isS3(serverText);
}

std::optional<FtpUploadRequest> request(const FtpUploadRequest &picture, const QString &videoFile)
{
    if (!possible(picture.hostName))
        return std::nullopt;
    FtpUploadRequest video = picture;
    QString folder = picture.remoteDirectory;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    video.remoteDirectory = folder + subfolder();
    video.localFile = videoFile;
    video.remoteFile = QFileInfo(videoFile).fileName();
    video.cacheSeconds = 0;
    return video;
}

} // namespace VideoPublishing
