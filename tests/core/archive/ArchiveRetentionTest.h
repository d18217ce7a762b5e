#pragma once

#include <QObject>

// Keeping the archive within its days and its size, with a fixed clock.
class ArchiveRetentionTest : public QObject
{
    Q_OBJECT
private slots:
    void keepsDays_data();
    void keepsDays();
    void keepsSizeOldestFirst_data();
    void keepsSizeOldestFirst();
    void leavesForeignFilesAlone();
    void linkedDayOutsideIsLeftAlone();
    void manyInOneSecond();
    void keepsTheNewPicture();
    void staleIndexIsCorrected();
    void onlyTheOldestFolderIsListed();
    void limitsThroughTheArchive();
    void clockSetBack();
};
