#pragma once

#include <QWidget>

// How much of the picture is changing now, as a bar, with a line where the trigger fires.
// The scale is a square root up to 20% of the picture, so that both a threshold of a
// quarter of a percent and one of several percent stand clear of the ends.
class MotionMeter : public QWidget
{
    Q_OBJECT
public:
    explicit MotionMeter(QWidget *parent = nullptr);

    void setLevel(double share);
    void setThreshold(double share);
    double level() const { return m_level; }
    double threshold() const { return m_threshold; }
    int xOf(double share) const; // where a share is drawn, in the widget's pixels

    QSize sizeHint() const override { return {240, 18}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_level = 0;
    double m_threshold = 0.01;
};
