#include "KeyringCredentials.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace {

const QString Service = QStringLiteral("Vuestrel-Divo");

// The keychain works asynchronously; settings are read and written at startup and
// shutdown, where waiting for the answer is what we want.
// The key comes whole from the caller (CredentialStore::keyFor), which knows the profile;
// this module keeps its own copy of the core's state and would not.
QKeychain::Error runJob(QKeychain::Job &job, const QString &key)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.error();
}

} // namespace

namespace KeyringCredentials {

CredentialStore::Read read(const QString &key)
{
    QKeychain::ReadPasswordJob job(Service);
    const QKeychain::Error error = runJob(job, key);
    if (error == QKeychain::NoError)
        return {job.textData(), true};
    return {std::nullopt, error == QKeychain::EntryNotFound};
}

bool write(const QString &key, const QString &value)
{
    QKeychain::WritePasswordJob job(Service);
    job.setTextData(value);
    return runJob(job, key) == QKeychain::NoError;
}

bool remove(const QString &key)
{
    QKeychain::DeletePasswordJob job(Service);
    return runJob(job, key) == QKeychain::NoError;
}

} // namespace KeyringCredentials
