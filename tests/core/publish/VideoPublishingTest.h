#pragma once

#include <QObject>

// The picture's upload turned into the time-lapse video's: which servers take it, and where
// it goes in the bucket.
class VideoPublishingTest : public QObject
{
    Q_OBJECT
private slots:
    void request_data();
    void request();
    void keepsTheKeysAndTheAccess();
};
