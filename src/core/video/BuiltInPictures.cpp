#include "BuiltInPictures.h"

#include <mutex>

// The resources live in a static library, whose registration the linker would drop unless
// something refers to it. Kept outside any namespace: Q_INIT_RESOURCE declares a global.
static void registerPictures()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(pictures); });
}

static QImage loadPicture(const char *name)
{
    registerPictures();
    return QImage(QStringLiteral(":/pictures/") + QLatin1String(name), "BMP");
}

QImage BuiltInPictures::imgNoVideoSource()
{
    return loadPicture("imgNoVideoSource.bmp");
}

QImage BuiltInPictures::imgNoImageCaptured()
{
    return loadPicture("imgNoImageCaptured.bmp");
}
