#pragma once

#include <QImage>

#include <vector>

// A small grey-scale copy of a picture: the mean brightness (0..255, the mean of red, green
// and blue) of each cell of a fixed grid laid over it, whatever the picture's size. Every pixel
// counts once, read where it lies in the picture's own format; no full-size copy is made.
struct GreyGrid
{
    static constexpr int columns = 80;
    static constexpr int rows = 60;
    static constexpr int cellCount = columns * rows;

    std::vector<float> cells; // row by row; empty for a null picture

    static GreyGrid fromImage(const QImage &picture);
    bool isEmpty() const { return cells.empty(); }
    float at(int column, int row) const { return cells[size_t(row * columns + column)]; }
};
