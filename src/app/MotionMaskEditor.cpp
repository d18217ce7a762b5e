/*
 * Paints the still stretched over the widget, tints the masked cells and turns mouse strokes into
 * mask changes. A press sets the stroke's first cell, and each move paints from the last cell to
 * the new one. Strokes and setMask both emit maskChanged, even when the mask ends up as it was.
 */
#include "MotionMaskEditor.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

MotionMaskEditor::MotionMaskEditor(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Motion mask"));
    setCursor(Qt::CrossCursor);
}

void MotionMaskEditor::setStill(const QImage &still)
{
    m_still = still;
    update();
}

void MotionMaskEditor::setMask(const MotionMask &mask)
{
    m_mask = mask;
    update();
    emit maskChanged();
}

QPoint MotionMaskEditor::cellCentre(int column, int row) const
{
    return QPoint((2 * column + 1) * width() / (2 * GreyGrid::columns),
        (2 * row + 1) * height() / (2 * GreyGrid::rows));
}

void MotionMaskEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_still.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), m_still);
    const QColor masked(220, 30, 30, 120);
    for (int row = 0; row < GreyGrid::rows; ++row) {
        for (int column = 0; column < GreyGrid::columns; ++column) {
            if (!m_mask.isMasked(column, row))
                continue;
            const QPoint topLeft(
                column * width() / GreyGrid::columns, row * height() / GreyGrid::rows);
            // Both corners come from the grid rather than from a rounded cell size, so neighbours
            // meet without gap or overlap when the widget does not divide evenly. QRect includes
            // its bottom-right corner, hence the one pixel taken off.
            const QPoint next(
                (column + 1) * width() / GreyGrid::columns, (row + 1) * height() / GreyGrid::rows);
            painter.fillRect(QRect(topLeft, next - QPoint(1, 1)), masked);
        }
    }
}

void MotionMaskEditor::mousePressEvent(QMouseEvent *event)
{
    m_lastCell = cellAt(event->position().toPoint());
    paintAlong(m_lastCell, event->buttons());
}

void MotionMaskEditor::mouseMoveEvent(QMouseEvent *event)
{
    paintAlong(cellAt(event->position().toPoint()), event->buttons());
}

QPoint MotionMaskEditor::cellAt(QPoint position) const
{
    return QPoint(position.x() * GreyGrid::columns / std::max(1, width()),
        position.y() * GreyGrid::rows / std::max(1, height()));
}

// A quick drag reports only some of the points it passed; the cells between two of them
// are painted too, so the stroke has no gaps.
void MotionMaskEditor::paintAlong(QPoint cell, Qt::MouseButtons buttons)
{
    if (!(buttons & (Qt::LeftButton | Qt::RightButton)))
        return;
    // With both buttons held, the left one wins.
    const bool masking = buttons & Qt::LeftButton;
    const QPoint step = cell - m_lastCell;
    // Stepping along the longer axis moves at most one cell at a time: (2, 2) to (6, 4) takes four
    // steps, through (3, 3), (4, 3) and (5, 4). A press has zero steps, so the loop runs once and
    // the division is skipped.
    const int steps = std::max(std::abs(step.x()), std::abs(step.y()));
    for (int i = 0; i <= steps; ++i) {
        const QPoint at = m_lastCell + (steps ? step * i / steps : QPoint());
        // Integer division turns 3 into -1 to 1. An even brush size would come out one cell too
        // wide.
        for (int dy = -brushCells / 2; dy <= brushCells / 2; ++dy) {
            for (int dx = -brushCells / 2; dx <= brushCells / 2; ++dx)
                m_mask.set(at.x() + dx, at.y() + dy, masking);
        }
    }
    m_lastCell = cell;
    update();
    emit maskChanged();
}
