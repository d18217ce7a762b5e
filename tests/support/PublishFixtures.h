#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "publish/TransferLimits.h"

// Small helpers shared by the publishing tests.
namespace PublishFixtures {

// Bytes that any text-mode or truncating transfer would change: CR, LF, NUL, high bytes.
QByteArray pictureBytes(int size, char seed = 1);
bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);
// Every file below folder, relative to it, sorted; hidden files included.
QStringList filesBelow(const QString &folder);
// A port on 127.0.0.1 that nothing listens on.
int closedPort();
// A self-signed certificate for 127.0.0.1 (subjectAltName IP) and its key, made by openssl.
bool makeCertificate(const QString &certFile, const QString &keyFile);
// Short limits, so tests of giving up do not wait for the real ones.
TransferLimits limits(std::chrono::seconds connect, std::chrono::seconds stall);
// Runs a program to its end (bounded); true when it exited with 0.
bool run(const QString &program, const QStringList &arguments);

} // namespace PublishFixtures
