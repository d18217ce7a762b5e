#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A Ceph object gateway (radosgw with one monitor and one in-memory OSD) on 127.0.0.1, with
// one user, for every S3 test of a test program: it takes some 15 s to start, so it is
// made once and shared. Its signature checks are the real ones.
class RadosGatewayProcess
{
public:
    // Started on first use; null with whyUnusable() set when it cannot run here.
    static RadosGatewayProcess *shared();
    static QString whyUnusable();

    ~RadosGatewayProcess();

    int port() const { return m_port; }
    QString serverText() const; // "s3+http://127.0.0.1:PORT"
    QString url() const; // "http://127.0.0.1:PORT"
    static QString accessKey() { return QStringLiteral("VUESTRELTESTKEY"); }
    static QString secretKey() { return QStringLiteral("vuestrel-test-secret-0123456789"); }
    // Moves a bucket to another zonegroup (another region, in AWS's words): the gateway then
    // answers every request for it with 301, as AWS does for a bucket in another region.
    bool moveToAnotherRegion(const QString &bucket) const;
    // The monitor, the OSD and the gateway: daemons that left the start script behind.
    QList<qint64> pids() const;

private:
    RadosGatewayProcess();
    bool start();

    QTemporaryDir m_dir;
    int m_port = 0;
    bool m_running = false;
};
