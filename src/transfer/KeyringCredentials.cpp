#include "KeyringCredentials.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace {

const QString Service = QStringLiteral("Vuestrel-Divo");

// The keychain works asynchronously; settings are read and written at startup and
// shutdown, where waiting for the answer is what we want.
QKeychain::Error runJob(QKeychain::Job &job, const QString &name)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(CredentialStore::keyFor(name));
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.error();
}

} // namespace

namespace KeyringCredentials {

CredentialStore::Read read(const QString &name)
{
    QKeychain::ReadPasswordJob job(Service);
    const QKeychain::Error error = runJob(job, name);
    if (error == QKeychain::NoError)
        return {job.textData(), true};
    return {std::nullopt, error == QKeychain::EntryNotFound};
}

bool write(const QString &name, const QString &value)
{
    QKeychain::WritePasswordJob job(Service);
    job.setTextData(value);
    return runJob(job, name) == QKeychain::NoError;
}

bool remove(const QString &name)
{
    QKeychain::DeletePasswordJob job(Service);
    return runJob(job, name) == QKeychain::NoError;
}

} // namespace KeyringCredentials
