#include "GreyGrid.h"

#include <algorithm>
#include <array>

namespace {

// The pixels each cell covers along one side: [begin, end). A side shorter than the grid
// gives neighbouring cells the same pixel.
template<int Count> struct Spans
{
    std::array<int, Count> begin;
    std::array<int, Count> end;

    explicit Spans(int length)
    {
        for (int i = 0; i < Count; ++i) {
            begin[size_t(i)] = i * length / Count;
            end[size_t(i)] = std::max(begin[size_t(i)] + 1, (i + 1) * length / Count);
        }
    }
    int size(int i) const { return end[size_t(i)] - begin[size_t(i)]; }
};

using ColumnSpans = Spans<GreyGrid::columns>;

// Sums r + 2g + b (a cheap luma) of each pixel of one row into the cells it crosses.
template<int Bytes, int R, int G, int B>
void addRow(const uchar *row, const ColumnSpans &xs, quint32 *sums)
{
    for (int c = 0; c < GreyGrid::columns; ++c) {
        quint32 sum = 0;
        const uchar *end = row + xs.end[size_t(c)] * Bytes;
        for (const uchar *p = row + xs.begin[size_t(c)] * Bytes; p < end; p += Bytes)
            sum += p[R] + 2u * p[G] + p[B];
        sums[c] += sum;
    }
}

using RowAdder = void (*)(const uchar *, const ColumnSpans &, quint32 *);

// The formats a camera or the test pattern deliver, read in place; others are converted.
RowAdder adderFor(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB888:
        return addRow<3, 0, 1, 2>;
    case QImage::Format_BGR888:
        return addRow<3, 2, 1, 0>;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return addRow<4, 2, 1, 0>; // 0xAARRGGBB as little-endian bytes: B G R A
    case QImage::Format_Grayscale8:
        return addRow<1, 0, 0, 0>;
    default:
        return nullptr;
    }
}

} // namespace

GreyGrid GreyGrid::fromImage(const QImage &picture)
{
    if (picture.isNull())
        return {};
    RowAdder add = adderFor(picture.format());
    if (!add)
        return fromImage(picture.convertToFormat(QImage::Format_RGB32));
    const ColumnSpans xs(picture.width());
    const Spans<rows> ys(picture.height());
    GreyGrid grid;
    grid.cells.resize(cellCount);
    std::array<quint32, columns> sums;
    for (int r = 0; r < rows; ++r) {
        sums.fill(0);
        for (int y = ys.begin[size_t(r)]; y < ys.end[size_t(r)]; ++y)
            add(picture.constScanLine(y), xs, sums.data());
        for (int c = 0; c < columns; ++c) {
            const float pixels = float(4 * xs.size(c) * ys.size(r));
            grid.cells[size_t(r * columns + c)] = float(sums[size_t(c)]) / pixels;
        }
    }
    return grid;
}
