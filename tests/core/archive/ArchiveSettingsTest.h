#pragma once

#include <QObject>

// The [Archive] group of the settings file, beside the window's [Settings].
class ArchiveSettingsTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void defaults();
    void roundTrip();
    void unusableValuesGiveDefaults_data();
    void unusableValuesGiveDefaults();
    void groupsCoexist();
};
