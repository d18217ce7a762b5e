/*
 * Declares the Qt Test cases as private slots, which the framework finds by itself; a slot ending
 * in _data supplies the rows for its namesake.
 */
#pragma once

#include <QObject>

// Image files written and decoded again, and the built-in pictures.
class ImageFilesTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every row, not once per function.
    void init();
    void jpegDecodesToSource_data();
    void jpegDecodesToSource();
    void jpegIsBaseline420WithQuality_data();
    void jpegIsBaseline420WithQuality();
    void bmpIsExact24Bit_data();
    void bmpIsExact24Bit();
    void gifHasAtMost256CloseColours();
    void gifKeepsFlatColoursExact();
    void missingFolderFails_data();
    void missingFolderFails();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void replacingKeepsPermissions_data();
    void replacingKeepsPermissions();
    void repeatedJpegLeavesOnlyTheNewest();
    void nulInTheNameIsRefused_data();
    void nulInTheNameIsRefused();
    void leftoversOfKilledWritesAreRemoved_data();
    void leftoversOfKilledWritesAreRemoved();
    void builtInPictures_data();
    void builtInPictures();

private:
    // Set by init() for the current row; has no trailing slash.
    QString m_folder;
};
