#pragma once

#include <QObject>

// The live view from the window: started from its settings, the address in the status log
// without the key, the dialog's link, QR code and new key, and the end with the window.
class LiveViewWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void startsFromItsSettingsAndEndsWithTheWindow();
    void dialogGivesTheLinkAndANewKey();
    void httpsFilesArePickedInTheDialog();
    void portInUseIsReported();
    void viewersAreCountedAtMostOnceAMinute();
};
