/*
 * Draws the activity as a bar and the threshold as a line, both placed by xOf so they compare by
 * eye. The bar turns from green to red once the level reaches the threshold.
 */
#include "MotionMeter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr double fullScale = 0.20;
}

MotionMeter::MotionMeter(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Motion activity"));
    setMinimumHeight(12);
}

void MotionMeter::setLevel(double share)
{
    m_level = share;
    update();
}

void MotionMeter::setThreshold(double share)
{
    m_threshold = share;
    update();
}

int MotionMeter::xOf(double share) const
{
    // Shares off the scale are clamped to its ends. In a widget 101 pixels wide, 0.05 is a quarter
    // of full scale, its root is 0.5, and it lands at x = 50.
    const double part = std::sqrt(std::clamp(share / fullScale, 0.0, 1.0));
    return int(std::lround(part * (width() - 1)));
}

void MotionMeter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QColor bar = m_level >= m_threshold ? QColor(200, 40, 40) : QColor(60, 160, 60);
    painter.fillRect(QRect(0, 2, xOf(m_level), height() - 4), bar);
    painter.setPen(QPen(palette().text().color(), 2));
    const int x = xOf(m_threshold);
    painter.drawLine(x, 0, x, height());
    painter.setPen(palette().mid().color());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
