/*
 * Builds the page as bytes from the content alone, so equal content gives equal bytes and
 * writeIfChanged() can tell when nothing changed.
 */
#include "SingleImagePage.h"

#include "Windows1252.h"
#include "files/AtomicFile.h"

#include <QStringList>

QByteArray SingleImagePage::build(const Content &content)
{
    const QString q = QStringLiteral("\"");
    // For cam.jpg at 320 by 240 the image line reads src="cam.jpg" Width = 320 Height = 240; the
    // size comes from the content, not from the JPEG itself.
    const QStringList lines{
        QStringLiteral("<html><head>"),
        QStringLiteral("<meta http-equiv=\"Refresh\" content=\"60\">"),
        QStringLiteral("</head><body>"),
        QStringLiteral("<h2>") + content.title + QStringLiteral("</h2>"),
        QStringLiteral("<img src=") + q + content.imageFile + q + QStringLiteral(" Width = ")
            + QString::number(content.width) + QStringLiteral(" Height = ")
            + QString::number(content.height) + QStringLiteral(" > "),
        QStringLiteral("</body></html>"),
    };
    QByteArray page;
    for (const QString &line : lines)
        page += Windows1252::encode(line) + "\r\n";
    return page;
}

FileWriteResult SingleImagePage::write(const QString &path, const Content &content)
{
    return AtomicFile::writeIfChanged(path, build(content));
}
