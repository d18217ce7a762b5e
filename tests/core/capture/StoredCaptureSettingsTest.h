#pragma once

#include <QObject>

// Stored texts to the options of a capture, as the window's controls would take them.
class StoredCaptureSettingsTest : public QObject
{
    Q_OBJECT
private slots:
    void conversions_data();
    void conversions();
    void readsStoreAndKeyring();
};
