/*
 * Encodes text with libqrencode and paints each dark module as a block of pixels on a white image.
 */
#include "QrCode.h"

#include <qrencode.h>

#include <memory>

namespace QrCode {

QImage image(const QString &text, int scale)
{
    // Version 0 lets the library pick the smallest symbol that fits at this error correction
    // level. The deleter frees the symbol on each return.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(text.toUtf8().constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1),
        &QRcode_free);
    if (!code)
        return {};
    constexpr int QuietZone = 4; // modules of white around the code, as readers expect
    const int modules = code->width + 2 * QuietZone;
    // A 21-module code at scale 4 gives (21 + 8) * 4 = 116 pixels a side.
    QImage picture(modules * scale, modules * scale, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Only the lowest bit tells dark from light; the others describe the module's role.
            if ((code->data[y * code->width + x] & 1) == 0)
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                auto *row
                    = reinterpret_cast<QRgb *>(picture.scanLine((y + QuietZone) * scale + dy));
                for (int dx = 0; dx < scale; ++dx)
                    row[(x + QuietZone) * scale + dx] = qRgb(0, 0, 0);
            }
        }
    }
    return picture;
}

} // namespace QrCode
