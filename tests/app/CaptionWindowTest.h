#pragma once

#include <QObject>

// Options > Caption in the window: the dialog shows and stores the settings group
// "Caption", the window's captures draw it, and a new window reads it again.
class CaptionWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void dialogStoresWhatItShows();
    void newWindowDrawsTheStoredGroup();
};
