#pragma once

#include <QString>
#include <QtGlobal>

// The few values the main window keeps beside its controls. Everything starts at
// zero, false or empty; startup and the settings load fill it in.
struct ProgramState
{
    qint32 Interval = 0; // countdown length, seconds
    qint32 SecondsLeft = 0; // seconds left in the running countdown
    QString SelectedFontName;
    qint32 ImageCount = 0;
    qint32 SettingsIndex = 0; // kept only to be written back
    bool Ready = false; // startup has finished
    bool NoVideo = false; // no capture device
    qint32 iHeight = 0;
    qint32 iWidth = 0;
    qint16 Layout = 0; // kept only to be written back
};
