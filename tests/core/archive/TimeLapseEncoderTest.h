#pragma once

#include <QObject>

// The encoder itself: letterboxing, damaged pictures, cancelling, and the pictures a range
// of days selects.
class TimeLapseEncoderTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void otherSizesAreLetterboxed();
    void cancelLeavesNoFile();
    void nothingReadableIsAFailure();
    void selectsDaysAndEveryNth();
};
