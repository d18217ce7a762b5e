#pragma once

#include "files/FileWriteResult.h"

#include <QByteArray>
#include <QString>

// The small web page that shows the last JPEG under the title and makes the browser reload
// it every 60 seconds. Six lines, each ending in CR LF, in code page 1252, with the title
// and image name inserted exactly as typed (no HTML escaping).
class SingleImagePage
{
public:
    struct Content
    {
        QString title;
        QString imageFile; // as typed, so the page refers to the JPEG beside it
        qint32 width = 0;
        qint32 height = 0;
    };

    static QByteArray build(const Content &content);

    // Replaces the page at path whole; on failure nothing is left behind and the old page,
    // if any, stays. A page that already reads so is not written again: the page changes
    // only with the title, the picture's name or the frame size, and every capture would
    // otherwise pay a second disk sync for it.
    static FileWriteResult write(const QString &path, const Content &content);
};
