#include "GreyGrid.h"

#include <algorithm>
#include <array>
#include <vector>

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

// How a format keeps its pixels: bytes per pixel, and how many of them (from the first)
// are red, green and blue. Grey is one byte that counts three times.
struct Layout
{
    int bytes = 0;
    int colours = 0;
    quint32 weight = 1;
};

// The formats a camera or the test pattern deliver, read in place; others are converted.
Layout layoutOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
        return {3, 3, 1};
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return {4, 3, 1}; // the fourth byte is alpha or padding
    case QImage::Format_Grayscale8:
        return {1, 1, 3};
    default:
        return {};
    }
}

// The rows of one band of cells are first added up byte by byte, straight down, which the
// compiler does many bytes at a time; only the band's sum is then split into its cells.
// Adding along each row instead costs a short loop per cell and row, several times more.
class BandSum
{
public:
    BandSum(const QImage &picture, Layout layout)
        : m_picture(picture)
        , m_layout(layout)
        , m_bytes(size_t(picture.width()) * size_t(layout.bytes))
    { }

    void sum(int top, int bottom, const ColumnSpans &xs, quint32 *cells)
    {
        std::fill(cells, cells + GreyGrid::columns, 0u);
        for (int y = top; y < bottom;) {
            // 257 rows of 255 still fit in 16 bits.
            const int until = std::min(bottom, y + 257);
            m_down.assign(m_bytes, 0);
            for (; y < until; ++y) {
                const uchar *row = m_picture.constScanLine(y);
                for (size_t i = 0; i < m_bytes; ++i)
                    m_down[i] = quint16(m_down[i] + row[i]);
            }
            split(xs, cells);
        }
    }

private:
    void split(const ColumnSpans &xs, quint32 *cells) const
    {
        const size_t bytes = size_t(m_layout.bytes);
        for (int c = 0; c < GreyGrid::columns; ++c) {
            quint32 total = 0;
            for (size_t x = size_t(xs.begin[size_t(c)]); x < size_t(xs.end[size_t(c)]); ++x) {
                for (int k = 0; k < m_layout.colours; ++k)
                    total += m_down[x * bytes + size_t(k)];
            }
            cells[c] += total * m_layout.weight;
        }
    }

    const QImage &m_picture;
    Layout m_layout;
    size_t m_bytes;
    std::vector<quint16> m_down;
};

} // namespace

GreyGrid GreyGrid::fromImage(const QImage &picture)
{
    if (picture.isNull())
        return {};
    const Layout layout = layoutOf(picture.format());
    if (layout.bytes == 0)
        return fromImage(picture.convertToFormat(QImage::Format_RGB32));
    const ColumnSpans xs(picture.width());
    const Spans<rows> ys(picture.height());
    GreyGrid grid;
    grid.cells.resize(cellCount);
    BandSum bands(picture, layout);
    std::array<quint32, columns> sums;
    for (int r = 0; r < rows; ++r) {
        bands.sum(ys.begin[size_t(r)], ys.end[size_t(r)], xs, sums.data());
        for (int c = 0; c < columns; ++c) {
            const float pixels = float(3 * xs.size(c) * ys.size(r));
            grid.cells[size_t(r * columns + c)] = float(sums[size_t(c)]) / pixels;
        }
    }
    return grid;
}
