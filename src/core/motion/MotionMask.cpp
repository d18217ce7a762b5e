/*
 * Holds one flag per grid cell and turns the flags into hexadecimal text and back. toText() and
 * fromText() share one bit order, with the first cell in the highest bit of the first byte.
 * Changing it in one alone would scramble stored masks.
 */
#include "MotionMask.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>

MotionMask::MotionMask()
    : m_cells(GreyGrid::cellCount, false)
{ }

void MotionMask::set(int column, int row, bool masked)
{
    // Column 80 of row 0 would otherwise land on the first cell of row 1.
    if (column < 0 || row < 0 || column >= GreyGrid::columns || row >= GreyGrid::rows)
        return;
    m_cells[index(column, row)] = masked;
}

void MotionMask::clear()
{
    std::fill(m_cells.begin(), m_cells.end(), false);
}

int MotionMask::maskedCount() const
{
    return int(std::count(m_cells.begin(), m_cells.end(), true));
}

QString MotionMask::toText() const
{
    if (maskedCount() == 0)
        return {};
    QByteArray bytes(GreyGrid::cellCount / 8, '\0');
    for (size_t i = 0; i < m_cells.size(); ++i) {
        // Cell 10 sets 0x80 >> 2 = 0x20 in byte 1.
        if (m_cells[i])
            bytes[qsizetype(i / 8)] = char(bytes[qsizetype(i / 8)] | (0x80 >> (i % 8)));
    }
    return QString::fromLatin1(bytes.toHex());
}

MotionMask MotionMask::fromText(const QString &text)
{
    MotionMask mask;
    const QByteArray hex = text.trimmed().toLatin1();
    const bool allHex
        = std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(uchar(c)); });
    // 4800 cells make 1200 digits. fromHex() skips invalid characters, so they are refused
    // beforehand.
    if (hex.size() != GreyGrid::cellCount / 4 || !allHex)
        return mask;
    const QByteArray bytes = QByteArray::fromHex(hex);
    for (size_t i = 0; i < mask.m_cells.size(); ++i)
        mask.m_cells[i] = (uchar(bytes[qsizetype(i / 8)]) >> (7 - i % 8)) & 1;
    return mask;
}
