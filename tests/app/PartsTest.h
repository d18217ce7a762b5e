#pragma once

#include <QObject>

// The window's parts that can be checked on their own.
class PartsTest : public QObject
{
    Q_OBJECT
private slots:
    void geometry_data();
    void geometry();
    void narrowWindowKeepsMinimumWidth();
    void twipsPerPixelFromResolution_data();
    void twipsPerPixelFromResolution();
    void statusLogNewestFirst();
    void checkBoxClickTogglesOnlyOffAndOn();
    void checkBoxRefusesOtherStates();
    void swatchRespondsToUserOnly();
};
