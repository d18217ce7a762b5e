#pragma once

#include <QObject>

// Two cameras on one machine: the window of one profile and the command of another, at the
// same time, on a real X display.
class TwoProfilesTest : public QObject
{
    Q_OBJECT
private slots:
    void windowAndCommandKeepToTheirOwnFiles();
};
