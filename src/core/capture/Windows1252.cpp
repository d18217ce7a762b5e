#include "Windows1252.h"

#include <array>

namespace Windows1252 {

namespace {

// Code points of the bytes 0x80..0x9F. The five bytes the code page leaves unassigned
// map to the C1 controls of the same value, as Windows' own conversion does.
constexpr std::array<char16_t, 32> upperControls{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026,
    0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018,
    0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D,
    0x017E, 0x0178};

char byteFor(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return char(unit);
    for (size_t i = 0; i < upperControls.size(); ++i) {
        if (upperControls[i] == unit)
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

QByteArray encode(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool pair
            = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair)
            ++i; // one character, one replacement
        out += pair ? '?' : byteFor(c.unicode());
    }
    return out;
}

} // namespace Windows1252
