#include "MqttBrokerProcess.h"

#include "PublishFixtures.h"

#include <QDeadlineTimer>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

namespace {

// Started as root, mosquitto would become the user "mosquitto" and could then not read
// its files in our temporary folder.
QString currentUser()
{
    const passwd *entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

} // namespace

MqttBrokerProcess::MqttBrokerProcess()
    : MqttBrokerProcess(Options{})
{ }

MqttBrokerProcess::MqttBrokerProcess(const Options &options)
    : m_options(options)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels); // into log(), not the test's output
    m_process.setWorkingDirectory(m_dir.path());
    if (m_options.tls && !PublishFixtures::makeCertificate(caFile(), path("key.pem"))) {
        m_failure = QStringLiteral("no certificate for the broker");
        return;
    }
    if (m_options.login
        && !PublishFixtures::run(QStringLiteral("mosquitto_passwd"),
            {QStringLiteral("-c"), QStringLiteral("-b"), path("passwords"), user, password})) {
        m_failure = QStringLiteral("mosquitto_passwd failed");
        return;
    }
    // The port of a socket just closed may be taken by someone else by the time mosquitto
    // binds it; a few tries make that harmless.
    for (int attempt = 0; attempt < 5 && !isRunning(); ++attempt) {
        m_port = quint16(PublishFixtures::closedPort());
        if (!launch())
            m_port = 0;
    }
}

MqttBrokerProcess::~MqttBrokerProcess()
{
    stop();
}

QString MqttBrokerProcess::caFile() const
{
    return path("cert.pem");
}

bool MqttBrokerProcess::writeConfiguration()
{
    QStringList lines{QStringLiteral("user ") + currentUser(),
        QStringLiteral("listener %1 127.0.0.1").arg(m_port), QStringLiteral("log_dest stdout"),
        QStringLiteral("log_type all"), QStringLiteral("persistence false")};
    if (m_options.login)
        lines << QStringLiteral("allow_anonymous false")
              << QStringLiteral("password_file ") + path("passwords");
    else
        lines << QStringLiteral("allow_anonymous true");
    if (m_options.tls)
        lines << QStringLiteral("cafile ") + caFile() << QStringLiteral("certfile ") + caFile()
              << QStringLiteral("keyfile ") + path("key.pem");
    if (m_options.maxPacketSize > 0)
        lines << QStringLiteral("max_packet_size %1").arg(m_options.maxPacketSize);
    if (m_options.messageSizeLimit > 0)
        lines << QStringLiteral("message_size_limit %1").arg(m_options.messageSizeLimit);
    return PublishFixtures::writeFile(path("mosquitto.conf"), lines.join(u'\n').toUtf8() + '\n');
}

bool MqttBrokerProcess::launch()
{
    if (!writeConfiguration()) {
        m_failure = QStringLiteral("cannot write the broker's configuration");
        return false;
    }
    m_log.clear();
    // Line by line: left to itself, mosquitto keeps its log in a buffer while it writes to a
    // pipe or a file, and a test would read it late.
    m_process.start(QStringLiteral("stdbuf"),
        {QStringLiteral("-oL"), QStringLiteral("/usr/sbin/mosquitto"), QStringLiteral("-c"),
            path("mosquitto.conf")});
    const QDeadlineTimer deadline(10000);
    while (!log().contains(QLatin1String(" running")) && !deadline.hasExpired()
        && m_process.state() != QProcess::NotRunning)
        m_process.waitForReadyRead(100);
    if (m_process.state() == QProcess::Running && log().contains(QLatin1String(" running"))) {
        m_failure.clear();
        return true;
    }
    m_failure = QStringLiteral("mosquitto did not start: ") + log().right(500);
    stop();
    return false;
}

QStringList MqttBrokerProcess::clientArguments() const
{
    QStringList arguments{QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
        QString::number(m_port)};
    if (m_options.login)
        arguments << QStringLiteral("-u") << user << QStringLiteral("-P") << password;
    if (m_options.tls)
        arguments << QStringLiteral("--cafile") << caFile();
    return arguments;
}

QString MqttBrokerProcess::log()
{
    m_log += m_process.readAll();
    return QString::fromUtf8(m_log);
}

void MqttBrokerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    m_log += m_process.readAll();
}

bool MqttBrokerProcess::start()
{
    return launch();
}
