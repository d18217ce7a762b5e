/*
 * Makes repeatable test data, writes and reads it back, and runs outside programs for the
 * publishing tests. No function keeps state between calls, so the same size and seed give the same
 * bytes again. Failures come back as false or as placeholder bytes, which the caller has to check.
 */
#include "PublishFixtures.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTcpServer>

namespace PublishFixtures {

QByteArray pictureBytes(int size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = quint32(seed) * 2654435761u;
    for (char &byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    // The result is six bytes longer than size: 100 gives 106, with the inserted bytes at offsets
    // 8 to 13. The explicit length keeps the NUL from cutting the literal short.
    return bytes.left(8) + QByteArray("\r\n\0\n\r\xff", 6) + bytes.mid(8);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // The folder must come without a trailing slash: for "/tmp/a", mid(7) turns "/tmp/a/b/c.jpg"
    // into "b/c.jpg".
    while (it.hasNext())
        files << it.next().mid(folder.size() + 1);
    files.sort();
    return files;
}

int closedPort()
{
    QTcpServer server;
    // With no port given, the system picks a free one.
    server.listen(QHostAddress::LocalHost);
    return server.serverPort(); // closed again when server goes
}

TransferLimits limits(std::chrono::seconds connect, std::chrono::seconds stall)
{
    TransferLimits limits;
    limits.connectTimeout = connect;
    limits.stallTimeout = stall;
    return limits;
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // A program that cannot be started also gives false here. The exit code means something only
    // after a normal exit.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

bool makeCertificate(const QString &certFile, const QString &keyFile)
{
    return run(QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
            QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
            QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
            QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), keyFile,
            QStringLiteral("-out"), certFile});
}

} // namespace PublishFixtures
