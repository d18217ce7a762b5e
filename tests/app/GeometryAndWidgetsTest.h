#pragma once

#include <QObject>

// The window's geometry arithmetic and the small widgets it is built from, each on its own.
class GeometryAndWidgetsTest : public QObject
{
    Q_OBJECT
private slots:
    void geometry_data();
    void geometry();
    void narrowWindowKeepsMinimumWidth();
    void titleBarReachable_data();
    void titleBarReachable();
    void twipsPerPixelFromResolution_data();
    void twipsPerPixelFromResolution();
    void statusLogNewestFirst();
    void checkBoxClickTogglesOnlyOffAndOn();
    void checkBoxRefusesOtherStates();
    void swatchRespondsToUserOnly();
};
