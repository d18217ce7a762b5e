#include "TransferModule.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <mutex>

namespace {

struct Loaded
{
    const TransferApi *api = nullptr;
    QString error;
};

Loaded load()
{
    const QByteArray file = QFile::encodeName(TransferModule::path());
    // Never unloaded: its keyring jobs and libcurl's global state live as long as we do.
    void *handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle)
        return {nullptr, QString::fromLocal8Bit(dlerror())};
    auto entry = reinterpret_cast<TransferEntry>(dlsym(handle, VD_TRANSFER_ENTRY));
    if (!entry)
        return {nullptr, QString::fromLocal8Bit(dlerror())};
    return {entry(), {}};
}

const Loaded &loaded()
{
    static std::once_flag once;
    static Loaded result;
    std::call_once(once, [] { result = load(); });
    return result;
}

} // namespace

const TransferApi *TransferModule::api()
{
    return loaded().api;
}

QString TransferModule::error()
{
    return loaded().error;
}

std::unique_ptr<Uploader> TransferModule::newUploader(const FtpLimits &limits)
{
    const TransferApi *library = api();
    return library ? library->newUploader(limits) : nullptr;
}

QString TransferModule::unavailableReason()
{
    return QStringLiteral("The upload library could not be loaded: ") + error();
}

// The executable's own folder, not the current one: the program may run from anywhere.
QString TransferModule::path()
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QDir::cleanPath(QFileInfo(program).absolutePath()
        + QStringLiteral("/../lib/vuestrel-divo/libvuestrel_transfer.so"));
}
