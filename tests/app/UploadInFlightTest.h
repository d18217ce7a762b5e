#pragma once

#include <QObject>

// What the user does while a capture's upload is still under way: the window stays usable,
// what the user chose stays in effect after the upload, and nothing corrupts the picture
// being sent.
class UploadInFlightTest : public QObject
{
    Q_OBJECT
private slots:
    void countdownChoiceHolds_data();
    void countdownChoiceHolds();
    void frameSizeWaitsForTheUpload();
    void requestsDuringTheUploadDoNotNest();
    void countdownReloadsAfterTheUpload_data();
    void countdownReloadsAfterTheUpload();
    void exitEndsTheUpload();
};
