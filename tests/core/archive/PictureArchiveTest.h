#pragma once

#include <QObject>

// Keeping a published picture in the archive: hard link or copy, never a partial or a
// replaced file, never a file outside the archive folder.
class PictureArchiveTest : public QObject
{
    Q_OBJECT
private slots:
    void hardLinkKeepsTheOldPicture();
    void copyOnAnotherFilesystem();
    void sameSecondGetsNumbers_data();
    void sameSecondGetsNumbers();
    void refusedPlaces_data();
    void refusedPlaces();
    void linkOutsideIsNotFollowed();
    void fullDiskLeavesNoPartialFile();
    void indexFollowsTheArchive();
    void indexCatchesUp_data();
    void indexCatchesUp();
};
