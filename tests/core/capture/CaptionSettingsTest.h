#pragma once

#include <QObject>

// The settings group "Caption": what is stored, what is read back, what cannot be used.
class CaptionSettingsTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void roundTripBesideTheWindowsKeys();
    void storedValues_data();
    void storedValues();
};
