#include "TransferModule.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <mutex>

namespace {

struct Loaded
{
    void *handle = nullptr;
    QString error;
};

Loaded load()
{
    const QByteArray file = QFile::encodeName(TransferModule::path());
    // Never unloaded: its keyring jobs and libcurl's global state live as long as we do.
    void *handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle)
        return {nullptr, QString::fromLocal8Bit(dlerror())};
    return {handle, {}};
}

const Loaded &loaded()
{
    static std::once_flag once;
    static Loaded result;
    std::call_once(once, [] { result = load(); });
    return result;
}

} // namespace

void *TransferModule::entry(const char *name)
{
    const Loaded &module = loaded();
    return module.handle ? dlsym(module.handle, name) : nullptr;
}

QString TransferModule::error()
{
    return loaded().error;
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
