/*
 * Declares the slots that Qt Test finds through the meta-object and runs in declaration order. The
 * one ending in _data is no test itself: it fills the rows that firstPictureAtStartup then runs
 * through, one call per row.
 */
#pragma once

#include <QObject>

// One capture cycle through the window: picture, hand-over, files, sounds and triggers.
class CaptureTest : public QObject
{
    Q_OBJECT
private slots:
    void cycleWritesPictureAndPage();
    void viewDoesNotNeedTheClipboard();
    void clearRegistryTitleWipesInstead();
    void autoRefreshCapturesOnCaptionChanges();
    void defaultDateLineFitsTheSmallestFrame();
    void colourChooserSetsTheSwatch();
    void silentSilencesBothSounds();
    void firstPictureAtStartup_data();
    void firstPictureAtStartup();
    void unwritableImageNameIsReported();
    void controlCharactersInANameStayOnOneLine();
    void nulInTheImageNameIsRefused();
    void startRemovesLeftoversOfKilledWrites();
    void headlessCommandMakesTheSameFiles();
};
