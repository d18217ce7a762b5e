/*
 * Declares the tests for settings keys, number and colour conversion, the settings file and its
 * permissions, and the keyring; the rows of data-driven tests come from the _data slots.
 */
#pragma once

#include <QObject>

class SettingsCoreTest : public QObject
{
    Q_OBJECT
private slots:
    void everyKeyLoadedAndSavedOnce();
    void wholeNumbers_data();
    void wholeNumbers();
    void positionsUseTheUsersDecimalSeparator();
    void colourRefIsRedInTheLowestByte();
    void storeReadsWhatItCanFromAHostileFile();
    void storeKeepsOnlyOurKeys();
    void storeWritesAnOwnerOnlyFile_data();
    void storeWritesAnOwnerOnlyFile();
    void fileIsPrivateWhileTheSaveWaits();
    void keyringRoundTrip();
};
