#pragma once

#include <QObject>

// The encoder itself: levels and colours as the ffmpeg command gives them, letterboxing,
// damaged and forged pictures, cancelling, running out of memory, the temporary files of
// killed runs, and the pictures a range of days selects.
class TimeLapseEncoderTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void looksLikeTheFfmpegCommand_data();
    void looksLikeTheFfmpegCommand();
    void otherSizesAreLetterboxed();
    void cancelLeavesNoFile();
    void nothingReadableIsAFailure();
    void forgedSizeIsSkipped_data();
    void forgedSizeIsSkipped();
    void outOfMemoryLeavesNoFile_data();
    void outOfMemoryLeavesNoFile();
    void staleTemporariesAreSwept();
    void selectsDaysAndEveryNth();
    void sameTimeInTheOrderTaken();
};
