/*
 * Runs capture and upload cycles against one server, with an optional fault in each, and tallies
 * how they ended. run() first removes the published picture, then for each cycle sets the fault,
 * captures, tells the reader which JPEG to expect, uploads and compares the file on the server's
 * disk. m_lastGood carries the last picture that arrived from cycle to cycle, so that a failed
 * upload can be shown to have left it alone.
 */
#include "SoakRun.h"

#include "PublishFixtures.h"

#include "TestFiles.h"
#include "capture/StoredCaptureSettings.h"
#include "publish/ftp/FtpUploadSequence.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {

using TestFiles::readAll;

// What the reason must name for each fault, so that a failure that says nothing useful, or
// the wrong thing, is caught.
QString expectedReason(const QString &fault)
{
    // The closing bracket keeps 7 from also matching 78; a cut connection may end in any libcurl
    // error, so no number is asked for.
    static const QMap<QString, QString> reasons{{"refused", "libcurl error 7)"},
        {"530", "server reply 530"}, {"550", "server reply 550"}, {"stall", "libcurl error 28)"},
        {"cut", "libcurl error"}, {"rnfr", "libcurl error 21)"}};
    return reasons.value(fault);
}

} // namespace

// m_client reads the limits from m_server because the parameter has been moved from by then;
// m_local is declared before m_cycle, which needs its path.
SoakRun::SoakRun(Server server, CameraSession &camera)
    : m_server(std::move(server))
    , m_camera(camera)
    , m_cycle(m_local.path())
    , m_client(m_server.limits)
{ }

SoakRun::Figures SoakRun::run(qint64 cycles, const std::function<QString(qint64)> &faultFor)
{
    m_figures = {};
    m_lastGood.clear();
    QFile::remove(publishedPath());
    PublishedFileReader reader(publishedPath());
    // A tenth of the run, at most 50 cycles: 20 cycles give 2, 600 give 50.
    const qint64 warmUp = std::min<qint64>(50, cycles / 10);
    for (qint64 i = 0; i < cycles; ++i) {
        if (i == warmUp)
            m_figures.rssStartKiB = residentKiB();
        oneCycle(i, m_server.injectFault ? faultFor(i) : QStringLiteral("none"), reader);
    }
    m_figures.rssEndKiB = residentKiB();
    m_figures.reads = reader.stop();
    return m_figures;
}

qint64 SoakRun::residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The line reads like "VmRSS:   1234 kB"; past the six-character label, the first word is the
    // figure in KiB.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The settings as the window stores them by default, pointed at this server.
CaptureOptions SoakRun::options(const QString &fault) const
{
    CaptureOptions o = StoredCaptureSettings::fromTexts(
        [](const SettingKey &key) -> std::optional<QString> { return key.defaultText; });
    o.iWidth = 320;
    o.iHeight = 240;
    o.enableFtp = true;
    // This fault needs no server: a loopback port where nothing listens refuses the connection.
    o.server = fault == QLatin1String("refused")
        ? QStringLiteral("127.0.0.1:%1").arg(PublishFixtures::closedPort())
        : m_server.address;
    o.user = m_server.user;
    o.password = m_server.password;
    o.folder = m_server.folder;
    return o;
}

void SoakRun::oneCycle(qint64 index, const QString &fault, PublishedFileReader &reader)
{
    // The server is told "none" for a refused connection, which options() brings about by itself;
    // this also replaces the fault set for the previous cycle.
    if (m_server.injectFault)
        m_server.injectFault(fault == QLatin1String("refused") ? QStringLiteral("none") : fault);
    const CaptureOptions o = options(fault);
    const CaptureCycle::Outcome captured = m_cycle.run(o, m_camera, QDateTime::currentDateTime());
    ++m_figures.cycles;
    // Only cycles has been counted, so report() finds uploads plus failures short of it and fails
    // the run.
    if (!captured.ok() || captured.noVideo)
        return problem(
            QStringLiteral("cycle %1: capture failed: %2").arg(index).arg(captured.error));
    const QByteArray local = readAll(captured.imagePath);
    reader.expect(local); // before the upload: the reader may see it the moment it lands
    const UploadOutcome outcome = FtpUploadSequence::run(m_client, *m_cycle.uploadRequest(o));
    const QByteArray published = readAll(publishedPath());
    if (fault == QLatin1String("none")) {
        if (!outcome.ok()) {
            ++m_figures.unexpected;
            problem(
                QStringLiteral("cycle %1: upload failed: %2").arg(index).arg(outcome.result.error));
        } else if (published != local) {
            ++m_figures.lostOrCorrupt;
            problem(QStringLiteral("cycle %1: the server holds %2 bytes, not the %3 sent")
                        .arg(index)
                        .arg(published.size())
                        .arg(local.size()));
        } else {
            ++m_figures.uploads;
            m_lastGood = local;
        }
    } else {
        const QString error = outcome.result.error;
        if (outcome.ok() || !error.contains(expectedReason(fault))) {
            ++m_figures.unexpected;
            problem(QStringLiteral("cycle %1: fault %2 gave: %3")
                        .arg(index)
                        .arg(fault, outcome.ok() ? QStringLiteral("success") : error));
        } else {
            ++m_figures.failures[fault];
        }
        // Until a first upload succeeds there is no picture to compare with. This is judged apart
        // from the reason, so one cycle may count twice.
        if (!m_lastGood.isEmpty() && published != m_lastGood) {
            ++m_figures.touchedOnFailure;
            problem(QStringLiteral("cycle %1: fault %2 changed the published picture")
                        .arg(index)
                        .arg(fault));
        }
    }
    // Looked for after successes and failures alike; a file that stays is counted again in each
    // later cycle.
    if (temporaryLeft()) {
        ++m_figures.leftovers;
        problem(QStringLiteral("cycle %1 (%2): a temporary file stayed on the server")
                    .arg(index)
                    .arg(fault));
    }
}

QString SoakRun::publishedPath() const
{
    return m_server.folderOnDisk + QStringLiteral("/vuestrellite.jpg");
}

bool SoakRun::temporaryLeft() const
{
    return !QDir(m_server.folderOnDisk)
                .entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden)
                .isEmpty();
}

void SoakRun::problem(const QString &text)
{
    if (m_figures.problems.size() < 10)
        m_figures.problems << text;
}
