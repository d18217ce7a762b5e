#pragma once

#include "motion/MotionMask.h"

#include <QImage>
#include <QWidget>

// A still of the live picture with the mask over it. Dragging with the left button masks
// the cells under the brush, with the right button unmasks them.
class MotionMaskEditor : public QWidget
{
    Q_OBJECT
public:
    static constexpr int brushCells = 3; // the brush covers this many cells each way

    explicit MotionMaskEditor(QWidget *parent = nullptr);

    void setStill(const QImage &still);
    QImage still() const { return m_still; }
    void setMask(const MotionMask &mask);
    const MotionMask &mask() const { return m_mask; }
    // The middle of a cell in the widget's pixels, for whoever drives it by mouse.
    QPoint cellCentre(int column, int row) const;

    QSize sizeHint() const override { return {320, 240}; }

signals:
    void maskChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPoint cellAt(QPoint position) const;
    void paintAlong(QPoint cell, Qt::MouseButtons buttons);

    QImage m_still;
    MotionMask m_mask;
    QPoint m_lastCell; // where the drag was at its last event
};
