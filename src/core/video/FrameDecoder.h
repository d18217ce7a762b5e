#pragma once

#include "FrameLayout.h"

#include <QImage>

#include <cstddef>
#include <optional>

// Turns the bytes of one captured buffer into a 32-bit RGB picture (Format_RGB32), which
// the live view draws and the JPEG encoder reads as it is. libv4l2 normally hands us
// RGB24 already; the other formats cover drivers and modes it passes through unconverted.
namespace FrameDecoder {

bool supports(quint32 pixelFormat);

// Nothing when the buffer is short or does not decode (the first frames of many MJPEG
// cameras are broken); the caller then skips the frame.
std::optional<QImage> decode(const uchar *data, std::size_t bytesUsed, const FrameLayout &layout);

} // namespace FrameDecoder
