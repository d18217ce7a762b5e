#pragma once

#include "GreyGrid.h"

#include <QString>

#include <vector>

// The cells of the grid that motion is not looked for in (a swaying tree, a clock on the
// wall). Kept in the settings as hexadecimal text, one bit per cell, row by row.
class MotionMask
{
public:
    MotionMask();

    bool isMasked(int column, int row) const { return m_cells[index(column, row)]; }
    bool isMasked(size_t cell) const { return m_cells[cell]; }
    void set(int column, int row, bool masked); // outside the grid: nothing happens
    void clear();
    int maskedCount() const;
    bool operator==(const MotionMask &other) const = default;

    QString toText() const; // empty when nothing is masked
    // Text that is not a mask of this grid (damaged, another length) masks nothing.
    static MotionMask fromText(const QString &text);

private:
    static size_t index(int column, int row) { return size_t(row * GreyGrid::columns + column); }

    std::vector<bool> m_cells;
};
