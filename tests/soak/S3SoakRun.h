#pragma once

#include "capture/CaptureCycle.h"
#include "publish/s3/S3Uploader.h"
#include "video/CameraSession.h"

#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>

// Capture cycles uploading to a bucket on a real gateway, each upload read back and compared
// byte for byte, with a wrong secret key now and then, while a reader polls the object.
class S3SoakRun
{
public:
    struct Figures
    {
        qint64 cycles = 0;
        qint64 uploads = 0; // read back byte-identical
        qint64 lostOrCorrupt = 0;
        qint64 refused = 0; // wrong-key cycles that failed with SignatureDoesNotMatch
        qint64 unexpected = 0;
        qint64 touchedOnFailure = 0;
        qint64 reads = 0;
        qint64 badReads = 0; // not 200, or neither the last nor the next picture
        // Resident memory once the first cycles have set libcurl and the reader up, and at
        // the end.
        qint64 rssStartKiB = 0;
        qint64 rssEndKiB = 0;
        QStringList problems;
    };

    S3SoakRun(const QString &gatewayUrl, CameraSession &camera);
    Figures run(qint64 cycles);

private:
    void oneCycle(qint64 index);
    void problem(const QString &text);
    CaptureOptions options(bool wrongKey) const;
    QByteArray published() const;
    void expect(QList<QByteArray> pictures);
    QList<QByteArray> expectedNow();

    QString m_url;
    CameraSession &m_camera;
    QTemporaryDir m_local;
    CaptureCycle m_cycle;
    S3Uploader m_uploader;
    QByteArray m_lastGood;
    Figures m_figures;
    // What the reader may find at the moment: the published picture and the one being sent.
    QMutex m_expectedMutex;
    QList<QByteArray> m_expected;
};
