/*
 * Decides whether a picture is uploaded and supplies the texts for each stage. start() either
 * passes the request on or withholds it, and in both cases returns a line to show.
 */
#include "PictureUpload.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsTable.h"

namespace {

// True while the server is still the example a fresh installation comes with.
bool serverIsPlaceholder(const QString &server)
{
    // The comparison is exact, so any edit to the default text counts as a configured server.
    // Without a table entry nothing is treated as the placeholder.
    const SettingKey *key = SettingsTable::find(QStringLiteral("Server"));
    return key && server == key->defaultText;
}

} // namespace

namespace PictureUpload {

Start start(std::optional<UploadRequest> request)
{
    // Must come first, because the next check dereferences the request.
    if (!request)
        return {std::nullopt, QStringLiteral("Image/HTML files not sent (FTP disabled)")};
    if (serverIsPlaceholder(request->hostName))
        return {std::nullopt,
            QStringLiteral("No server is set, so the picture was not uploaded: set yours in the "
                           "window's Web Site settings, or as Server= in %1")
                .arg(SettingsFile::path())};
    return {std::move(request), QStringLiteral("Sending captured image to server ...")};
}

QString sentLine()
{
    return QStringLiteral("Captured image sent to server!");
}

QString failedText()
{
    return QStringLiteral("Could not transfer the image to the server!");
}

QString failedLine(const QString &reason)
{
    return QStringLiteral("Could not transfer the image to the server: ") + reason;
}

} // namespace PictureUpload
