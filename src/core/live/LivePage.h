#pragma once

#include <QByteArray>
#include <QString>

// The page at "/": the live stream, and where a browser cannot show a stream, the snapshot
// reloaded every second. The key goes into the page's own links only.
namespace LivePage {

QByteArray html(const QString &title, const QByteArray &key);

} // namespace LivePage
