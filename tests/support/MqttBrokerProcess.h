#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// Debian's mosquitto on 127.0.0.1 for one test, on a port it picks itself, with a
// configuration of its own: optionally a login (user and password in a password file made by
// mosquitto_passwd), TLS with a self-signed certificate for 127.0.0.1, and limits on the
// size of what it takes. It logs everything it does, so a test can read what it was told
// (the last will, for one).
class MqttBrokerProcess
{
public:
    static constexpr const char *user = "cam";
    static constexpr const char *password = "mqtt-pass-4711";

    struct Options
    {
        bool login = false; // anonymous clients refused; user/password above accepted
        bool tls = false;
        int maxPacketSize = 0; // max_packet_size; 0: mosquitto's default
        int messageSizeLimit = 0; // message_size_limit; 0: none
    };

    explicit MqttBrokerProcess(const Options &options);
    MqttBrokerProcess();
    ~MqttBrokerProcess();

    bool isRunning() const { return m_process.state() == QProcess::Running && m_port > 0; }
    QString failure() const { return m_failure; }
    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    QString caFile() const; // the certificate the broker shows, which clients may trust
    // The options mosquitto_sub and mosquitto_pub need to reach this broker.
    QStringList clientArguments() const;
    QString log(); // what the broker has logged since it last started

    void stop(); // SIGTERM, then SIGKILL if it lingers
    bool start(); // again, on the same port, after stop()

private:
    bool writeConfiguration();
    bool launch();
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    Options m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_log;
    quint16 m_port = 0;
    QString m_failure;
};
