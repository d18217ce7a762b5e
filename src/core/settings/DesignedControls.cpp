/*
 * Serves the starting entries and colours of the controls; each list is built on its first call
 * and then shared by reference.
 */
#include "DesignedControls.h"

#include <QGuiApplication>
#include <QPalette>

namespace DesignedControls {

const QList<int> &fontSizes()
{
    // Positions count from 0, so entry 4 is size 10; inserting a size shifts every position after
    // it.
    static const QList<int> sizes{6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 24, 36};
    return sizes;
}

const QList<int> &frameSizes()
{
    static const QList<int> sizes{2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
    return sizes;
}

const QStringList &intervals()
{
    static const QStringList lengths{
        "0:05", "0:10", "0:30", "1:00", "2:00", "5:00", "10:00", "60:00"};
    return lengths;
}

QString fontName()
{
    return QStringLiteral("MS Sans Serif");
}

QColor canvasBackground()
{
    return QGuiApplication::palette().color(QPalette::Button);
}

QColor textColor()
{
    return Qt::white;
}

QColor swatchColor()
{
    return QGuiApplication::palette().color(QPalette::Base);
}

} // namespace DesignedControls
