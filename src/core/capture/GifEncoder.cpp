/*
 * Turns a QImage into a complete GIF in memory and, through save(), into a file. encode() converts
 * the picture to RGBA, quantize() has libimagequant pick up to 256 colours, and remap() gives each
 * pixel an index into them. putPicture() then hands the palette and the rows to giflib, which
 * passes its output to appendBytes(). Failures on the way surface as an empty palette or a false
 * return, which encode() turns into an error text.
 */
#include "GifEncoder.h"

#include "files/AtomicFile.h"

#include <gif_lib.h>
#include <libimagequant.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace GifEncoder {

namespace {

// The freeing function is part of the type, so a unique_ptr below stores no deleter and cannot be
// given the wrong one.
template<auto Free> struct Deleter
{
    template<typename T> void operator()(T *p) const { Free(p); }
};
using Attr = std::unique_ptr<liq_attr, Deleter<liq_attr_destroy>>;
using LiqImage = std::unique_ptr<liq_image, Deleter<liq_image_destroy>>;
using LiqResult = std::unique_ptr<liq_result, Deleter<liq_result_destroy>>;
using ColorMap = std::unique_ptr<ColorMapObject, Deleter<GifFreeMapObject>>;

struct Indexed
{
    std::vector<GifByteType> pixels; // one palette index per pixel, row after row
    std::vector<GifColorType> palette;
};

Indexed remap(liq_result *result, liq_image *image, size_t pixelCount)
{
    liq_set_dithering_level(result, 1.0f);
    Indexed out;
    out.pixels.resize(pixelCount);
    if (liq_write_remapped_image(result, image, out.pixels.data(), out.pixels.size()) != LIQ_OK)
        return {};
    // Read after the remapping on purpose: libimagequant may still adjust the palette while it
    // remaps, and the indices belong to the final one.
    const liq_palette *palette = liq_get_palette(result);
    for (unsigned i = 0; i < palette->count; ++i)
        out.palette.push_back(
            {palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    return out;
}

// An empty palette means the quantizer gave up.
Indexed quantize(const QImage &rgba)
{
    Attr attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), 256) != LIQ_OK)
        return {};
    std::vector<void *> rows; // must outlive the liq_image
    for (int y = 0; y < rgba.height(); ++y)
        rows.push_back(const_cast<uchar *>(rgba.constScanLine(y)));
    LiqImage image(
        liq_image_create_rgba_rows(attr.get(), rows.data(), rgba.width(), rgba.height(), 0));
    liq_result *result = nullptr;
    if (!image || liq_image_quantize(image.get(), attr.get(), &result) != LIQ_OK)
        return {};
    LiqResult owner(result);
    return remap(result, image.get(), size_t(rgba.width()) * size_t(rgba.height()));
}

// giflib's write callback: UserData is the QByteArray given to EGifOpen(), and returning less than
// length would count as a write error.
int appendBytes(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

bool putPicture(GifFileType *gif, const Indexed &indexed, int width, int height)
{
    // A GIF colour table holds a power of two entries; the unused tail stays black.
    const int bits = GifBitSize(int(indexed.palette.size()));
    // With 5 colours bits is 3, so the map has 8 entries and the last 3 are black.
    ColorMap map(GifMakeMapObject(1 << bits, nullptr));
    if (!map)
        return false;
    std::fill_n(map->Colors, map->ColorCount, GifColorType{0, 0, 0});
    std::copy(indexed.palette.begin(), indexed.palette.end(), map->Colors);
    if (EGifPutScreenDesc(gif, width, height, bits, 0, map.get()) == GIF_ERROR
        || EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_ERROR)
        return false;
    for (int y = 0; y < height; ++y) {
        auto *row = const_cast<GifByteType *>(&indexed.pixels[size_t(y) * size_t(width)]);
        if (EGifPutLine(gif, row, width) == GIF_ERROR)
            return false;
    }
    return true;
}

} // namespace

Encoded encode(const QImage &image)
{
    if (image.isNull())
        return {{}, QStringLiteral("there is no picture")};
    // GIF stores both sides in 16 bits: 65535 still fits, 65536 is refused.
    if (image.width() > 0xFFFF || image.height() > 0xFFFF)
        return {{}, QStringLiteral("the picture is too large for GIF")};
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const Indexed indexed = quantize(rgba);
    if (indexed.palette.empty())
        return {{}, QStringLiteral("the colours could not be reduced to a palette")};

    Encoded out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out.bytes, appendBytes, &error);
    if (!gif)
        return {{}, QString::fromUtf8(GifErrorString(error))};
    const bool written = putPicture(gif, indexed, image.width(), image.height());
    // Must be read before the close below, which frees gif.
    if (!written)
        error = gif->Error;
    // The close stands first in the condition so that it runs after a failed write too. It also
    // writes the trailer, so the bytes are complete only once it succeeds.
    if (EGifCloseFile(gif, &error) == GIF_ERROR || !written)
        return {{}, QString::fromUtf8(GifErrorString(error))};
    return out;
}

} // namespace GifEncoder

FileWriteResult GifEncoder::save(const QImage &image, const QString &path)
{
    const Encoded gif = encode(image);
    if (!gif.error.isEmpty())
        return FileWriteResult::failure(path, gif.error);
    return AtomicFile::write(path, gif.bytes);
}
