#include "LimitedRange.h"

#include <cstdint>

namespace {

// Each level rounded to the nearest limited one: Y' = 16 + 219 Y / 255 and
// C' = 128 + 224 (C - 128) / 255, written as a multiply and a shift so that the compiler
// turns the loop into vector instructions (the multipliers are exact for all 256 levels).
template<std::uint32_t Multiplier, std::uint32_t Offset>
void convert(unsigned char *plane, int stride, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        unsigned char *row = plane + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<unsigned char>((row[x] * Multiplier + Offset) >> 16);
    }
}

} // namespace

void LimitedRange::luma(unsigned char *plane, int stride, int width, int height)
{
    convert<56284, 16 * 65536 + 32768>(plane, stride, width, height);
}

void LimitedRange::chroma(unsigned char *plane, int stride, int width, int height)
{
    convert<57568, 1052672>(plane, stride, width, height);
}
