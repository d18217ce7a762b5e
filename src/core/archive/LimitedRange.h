#pragma once

// JPEG pictures use all 256 levels of brightness and colour; H.264 and VP9 video, as every
// player reads it, keeps brightness within 16-235 and colour within 16-240. Left as they
// are, a picture's levels would play back with crushed shadows and highlights and
// oversaturated colour. Converts 8-bit planes in place.
class LimitedRange
{
public:
    static void luma(unsigned char *plane, int stride, int width, int height);
    static void chroma(unsigned char *plane, int stride, int width, int height);
};
