#include "CredentialStore.h"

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

QString CredentialStore::keyFor(const QString &name)
{
    return QStringLiteral("Settings/") + name;
}

CredentialStore::Read CredentialStore::read(const QString &name) const
{
    QKeychain::ReadPasswordJob job(Service);
    const QKeychain::Error error = runJob(job, name);
    if (error == QKeychain::NoError)
        return {job.textData(), true};
    return {std::nullopt, error == QKeychain::EntryNotFound};
}

bool CredentialStore::write(const QString &name, const QString &value) const
{
    QKeychain::WritePasswordJob job(Service);
    job.setTextData(value);
    return runJob(job, name) == QKeychain::NoError;
}

bool CredentialStore::remove(const QString &name) const
{
    QKeychain::DeletePasswordJob job(Service);
    return runJob(job, name) == QKeychain::NoError;
}
