/*
 * Declares a Qt Test case: the private slots are found through the meta-object and run in
 * declaration order, while a slot ending in _data is no test itself but supplies the rows its
 * namesake is run with.
 */
#pragma once

#include <QObject>

// Loading the stored settings into the window, saving them back, and wiping them.
class SettingsTest : public QObject
{
    Q_OBJECT
private slots:
    void emptyStoreGivesEveryDefault();
    // Pairing is by name alone: rename one of the two and the rows are lost.
    void intervalIndexDecidesTheLength_data();
    void intervalIndexDecidesTheLength();
    void refusedValuesLeaveTheDesignState();
    void minimisedSaveKeepsThePosition();
    void unreachablePositionIsNotTaken_data();
    void unreachablePositionIsNotTaken();
    void fontIsSelectedOnlyByItsExactName();
    void plainPasswordMovesIntoTheKeyring();
    void clearWipesOnlyTheWholeWord_data();
    void clearWipesOnlyTheWholeWord();
    void clearWipesOnlyItsProfile();
    void newProfileSaysWhereItsSettingsWillGo();
    void hostileFileStillStartsAndIsCleanedBySave();
    void unreadableFileGivesDefaultsAndIsKept_data();
    void unreadableFileGivesDefaultsAndIsKept();
    void unreadableFileIsKeptByEverySave_data();
    void unreadableFileIsKeptByEverySave();
    void roundTripKeepsEveryValue();
};
