/*
 * Runs one Ceph gateway for the whole test program through a shell script that starts, changes and
 * stops it. The first call of shared() builds the object, whose constructor checks the machine and
 * then runs the script; later calls get the same pointer, or the same null without another try.
 * The reason for a failed start is kept outside the object, because the object is deleted at once.
 */
#include "RadosGatewayProcess.h"

#include "PublishFixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace {

// VD_TEST_SUPPORT must be defined as a string literal, since it is joined to the next literal at
// compile time.
const QString Script = QStringLiteral(VD_TEST_SUPPORT "/radosgw_server.sh");

QString &startFailure()
{
    static QString failure;
    return failure;
}

} // namespace

// Stopped with the application, while QProcess can still run the stop script.
RadosGatewayProcess *RadosGatewayProcess::shared()
{
    static RadosGatewayProcess *gateway = [] {
        auto *made = new RadosGatewayProcess;
        // Deleting the failed object also runs the stop script on its folder.
        if (!made->m_running) {
            delete made;
            return static_cast<RadosGatewayProcess *>(nullptr);
        }
        qAddPostRoutine([] { delete shared(); });
        return made;
    }();
    return gateway;
}

QString RadosGatewayProcess::whyUnusable()
{
    if (!QFile::exists(QStringLiteral("/usr/bin/radosgw")))
        return QStringLiteral("radosgw is not installed (scripts/deps installs it)");
    if (geteuid() != 0)
        return QStringLiteral("the Ceph daemons for the S3 tests need root");
    // Empty until shared() has tried a start, so an empty answer before that only means that the
    // two checks above passed.
    return startFailure();
}

RadosGatewayProcess::RadosGatewayProcess()
{
    if (whyUnusable().isEmpty())
        m_running = start();
}

RadosGatewayProcess::~RadosGatewayProcess()
{
    // m_dir is removed only after this body, so the script still finds its folder.
    QProcess::execute(QStringLiteral("bash"), {Script, QStringLiteral("stop"), m_dir.path()});
}

QString RadosGatewayProcess::serverText() const
{
    return QStringLiteral("s3+http://127.0.0.1:%1").arg(m_port);
}

QList<qint64> RadosGatewayProcess::pids() const
{
    QList<qint64> found;
    for (const char *daemon : {"mon", "osd", "client"}) {
        QFile file(m_dir.filePath(QStringLiteral("%1.pid").arg(QLatin1String(daemon))));
        // A daemon without a pid file is left out, so the list can be shorter than three.
        if (file.open(QIODevice::ReadOnly))
            found << file.readAll().trimmed().toLongLong();
    }
    return found;
}

bool RadosGatewayProcess::moveToAnotherRegion(const QString &bucket) const
{
    return PublishFixtures::run(
        QStringLiteral("bash"), {Script, QStringLiteral("elsewhere"), m_dir.path(), bucket});
}

QString RadosGatewayProcess::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

bool RadosGatewayProcess::start()
{
    m_port = PublishFixtures::closedPort(); // the monitor takes the port after it
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"),
        {Script, QStringLiteral("start"), m_dir.path(), QString::number(m_port), accessKey(),
            secretKey()});
    const bool finished = process.waitForFinished(120000);
    const QByteArray output = process.readAll();
    // Exit code 0 is not enough: "ready" must also be the last thing printed, standard error
    // included, as the channels are merged.
    if (finished && process.exitCode() == 0 && output.trimmed().endsWith("ready"))
        return true;
    startFailure() = QStringLiteral("radosgw did not start: ") + QString::fromLocal8Bit(output);
    return false;
}
