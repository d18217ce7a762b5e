/*
 * Runs capture cycles that upload to one S3 object while a second thread keeps fetching that
 * object. oneCycle() captures, uploads, reads the object back and sorts the result into the
 * figures, signing with a wrong key now and then. m_expected is shared between the threads: the
 * cycle sets it around an upload, and the reader accepts only a picture found in it just before or
 * just after its request.
 */
#include "S3SoakRun.h"

#include "PublishFixtures.h"
#include "RadosGatewayProcess.h"
#include "S3TestClient.h"
#include "SoakRun.h"

#include "capture/StoredCaptureSettings.h"

#include <QDateTime>
#include <QFile>

#include <atomic>
#include <thread>

namespace {

const QString ObjectPath = QStringLiteral("/soak/live/vuestrellite.jpg");
// A run of 20 cycles or fewer never reaches this index and keeps the reading taken before its
// first cycle.
constexpr qint64 WarmUpCycles = 20;

TransferLimits quickLimits()
{
    TransferLimits limits;
    limits.connectTimeout = std::chrono::seconds(5);
    limits.stallTimeout = std::chrono::seconds(5);
    return limits;
}

} // namespace

S3SoakRun::S3SoakRun(const QString &gatewayUrl, CameraSession &camera)
    : m_url(gatewayUrl)
    , m_camera(camera)
    , m_cycle(m_local.path())
    , m_uploader(quickLimits())
{ }

S3SoakRun::Figures S3SoakRun::run(qint64 cycles)
{
    S3TestClient::makeBucket(m_url, QStringLiteral("soak"));
    // -1 % 50 is -1, not 25, so this cycle uses the right key; clearing the figures afterwards
    // keeps it out of the count.
    oneCycle(-1); // the reader starts with a picture in place
    m_figures = {};
    std::atomic_bool done = false;
    qint64 reads = 0, badReads = 0;
    std::thread reader([&] {
        while (!done) {
            // Taken before the request because a GET may return picture A while the cycle moves on
            // from {A, B} to {B}; the second look covers a picture announced during the request.
            const QList<QByteArray> before = expectedNow();
            const auto got = S3TestClient::request(QStringLiteral("GET"), m_url, ObjectPath, true);
            ++reads;
            // An upload may have ended while the read was under way.
            badReads += got.status != 200
                || !(before.contains(got.body) || expectedNow().contains(got.body));
        }
    });
    m_figures.rssStartKiB = SoakRun::residentKiB();
    for (qint64 i = 0; i < cycles; ++i) {
        if (i == WarmUpCycles)
            m_figures.rssStartKiB = SoakRun::residentKiB();
        oneCycle(i);
    }
    m_figures.rssEndKiB = SoakRun::residentKiB();
    // The reader's plain counters may be read only after join().
    done = true;
    reader.join();
    m_figures.reads = reads;
    m_figures.badReads = badReads;
    return m_figures;
}

void S3SoakRun::expect(QList<QByteArray> pictures)
{
    const QMutexLocker lock(&m_expectedMutex);
    m_expected = std::move(pictures);
}

QList<QByteArray> S3SoakRun::expectedNow()
{
    const QMutexLocker lock(&m_expectedMutex);
    return m_expected;
}

CaptureOptions S3SoakRun::options(bool wrongKey) const
{
    CaptureOptions o = StoredCaptureSettings::fromTexts(
        [](const SettingKey &key) -> std::optional<QString> { return key.defaultText; });
    o.iWidth = 320;
    o.iHeight = 240;
    o.enableFtp = true;
    o.server = QStringLiteral("s3+http://") + m_url.mid(7);
    o.user = RadosGatewayProcess::accessKey();
    o.password = wrongKey ? QStringLiteral("a-wrong-secret-key") : RadosGatewayProcess::secretKey();
    o.folder = QStringLiteral("/soak/live/");
    o.intervalSeconds = 60;
    return o;
}

QByteArray S3SoakRun::published() const
{
    return S3TestClient::request(QStringLiteral("GET"), m_url, ObjectPath, true).body;
}

void S3SoakRun::oneCycle(qint64 index)
{
    const bool wrongKey = index % 50 == 25;
    const CaptureOptions o = options(wrongKey);
    const CaptureCycle::Outcome captured = m_cycle.run(o, m_camera, QDateTime::currentDateTime());
    ++m_figures.cycles;
    // Counted in cycles alone, so uploads and refusals no longer add up to the cycles and
    // reportS3() fails the run.
    if (!captured.ok() || captured.noVideo)
        return problem(
            QStringLiteral("cycle %1: capture failed: %2").arg(index).arg(captured.error));
    QFile file(captured.imagePath);
    const QByteArray local = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // Both pictures are allowed before the upload starts, since the reader may see the new one
    // before run() returns.
    expect({m_lastGood, local});
    const UploadOutcome outcome = m_uploader.run(*m_cycle.uploadRequest(o), {}, {});
    const QByteArray now = published();
    if (wrongKey) {
        if (outcome.ok()
            || !outcome.result.error.contains(QLatin1String("SignatureDoesNotMatch"))) {
            ++m_figures.unexpected;
            problem(QStringLiteral("cycle %1: a wrong key gave: %2")
                        .arg(index)
                        .arg(outcome.result.error));
        } else {
            ++m_figures.refused;
        }
        // Checked whatever the error said, so one cycle can count as unexpected and as touched.
        if (now != m_lastGood)
            ++m_figures.touchedOnFailure;
        // The refused picture is withdrawn: from now on the reader may find only the last good
        // one.
        expect({m_lastGood});
    } else if (!outcome.ok()) {
        ++m_figures.unexpected;
        problem(QStringLiteral("cycle %1: upload failed: %2").arg(index).arg(outcome.result.error));
    } else if (now != local) {
        ++m_figures.lostOrCorrupt;
        problem(QStringLiteral("cycle %1: the bucket holds %2 bytes, not the %3 sent")
                    .arg(index)
                    .arg(now.size())
                    .arg(local.size()));
    } else {
        ++m_figures.uploads;
        m_lastGood = local;
        expect({local});
    }
}

void S3SoakRun::problem(const QString &text)
{
    if (m_figures.problems.size() < 10)
        m_figures.problems << text;
}
