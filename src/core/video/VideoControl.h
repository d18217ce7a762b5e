#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// One of the device's own controls, as its settings dialog needs it: the driver's name,
// range and flags, and the value read back from the device.
struct VideoControl
{
    enum class Kind { Integer, Boolean, Menu, Button };
    struct MenuItem
    {
        qint32 value = 0;
        QString name;
    };

    quint32 id = 0;
    QString name;
    Kind kind = Kind::Integer;
    qint32 minimum = 0;
    qint32 maximum = 0;
    qint32 step = 1;
    qint32 defaultValue = 0;
    qint32 value = 0;
    QList<MenuItem> menuItems; // only the values the driver names; gaps are left out
    bool readOnly = false;
    bool inactive = false; // depends on another control (e.g. manual exposure while auto is on)
    bool grabbed = false; // locked while streaming

    bool enabled() const { return !readOnly && !inactive && !grabbed; }
};
