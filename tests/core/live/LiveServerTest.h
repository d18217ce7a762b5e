/*
 * Each test builds its own LiveFixture, so a lock-out or an open stream does not reach the next
 * test.
 */
#pragma once

#include <QObject>

// The live view's server against real clients on loopback: curl, ffmpeg, raw sockets.
class LiveServerTest : public QObject
{
    Q_OBJECT
private slots:
    void everyRequestNeedsTheKey_data();
    void everyRequestNeedsTheKey();
    void routes();
    void streamArrivesAtTheRateAndSize();
    void oneViewerTooMany();
    void stalledReaderCostsTheOthersNothing();
    // Ten wrong keys each get 401; the eleventh request gets 429 although its key is right.
    void wrongKeysLockTheAddressOut();
    void newKeyEndsEveryStream();
    void oversizedRequests_data();
    void oversizedRequests();
    void slowRequestIsAnsweredAndClosed();
    void connectionFloodLeavesOthersServed();
    void stopEndsStreamsAtOnce();
    void portInUseIsNamed();
    void httpsWithTheUsersCertificate();
    void browserShowsThePicture();
};
