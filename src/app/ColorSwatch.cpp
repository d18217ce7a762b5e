/*
 * Shows a colour as the background of a framed label and turns clicks and keys into one signal.
 * The colour lives only in the palette's Window role, which auto-fill paints.
 */
#include "ColorSwatch.h"

#include <QKeyEvent>
#include <QMouseEvent>

ColorSwatch::ColorSwatch(QWidget *parent)
    : QLabel(parent)
{
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QColor ColorSwatch::color() const
{
    return palette().color(QPalette::Window);
}

void ColorSwatch::setColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void ColorSwatch::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the swatch before the release does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void ColorSwatch::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit clicked();
        break;
    default:
        QLabel::keyPressEvent(event);
    }
}
