#pragma once

#include <QImage>
#include <QString>

// A QR code of a text (a link, for a phone's camera), black on white with the quiet zone
// around it, each module `scale` pixels square; null when the text does not fit in one.
namespace QrCode {

QImage image(const QString &text, int scale = 4);

} // namespace QrCode
