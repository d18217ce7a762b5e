#pragma once

#include <QObject>

// The encoder itself: levels and colours as the ffmpeg command gives them, letterboxing,
// damaged pictures, cancelling, and the pictures a range of days selects.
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
    void selectsDaysAndEveryNth();
};
