/*
 * Turns a choice text into one video device, which the caller still has to open, or null when
 * there is none to use. Fixed words and network addresses are tested first, so whatever is left
 * counts as a node path. Only a blank choice consults the stored camera settings and then searches
 * for a node, so an explicit choice overrides both.
 */
#include "VideoDeviceFactory.h"

#include "NetworkAddress.h"
#include "NetworkCameraDevice.h"
#include "NetworkCameraSettings.h"
#include "V4l2Device.h"

#include <QDir>

#include <algorithm>

namespace VideoDeviceFactory {

QString firstCaptureNode(KernelSeam &seam, const QString &folder)
{
    // Device nodes are not regular files, so QDir lists them only with the System flag.
    QStringList names
        = QDir(folder).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
    // Compares the digits after "video" as numbers, since as text video10 would sort before
    // video2.
    const auto number = [](const QString &name) { return name.mid(5).toInt(); };
    std::sort(names.begin(), names.end(),
        [&](const QString &a, const QString &b) { return number(a) < number(b); });
    for (const QString &name : names) {
        const QString path = QDir(folder).filePath(name);
        if (V4l2Device::isCaptureNode(seam, path))
            return path;
    }
    return {};
}

std::unique_ptr<VideoDevice> create(
    const QString &choice, TestPatternDevice::Clock clock, std::shared_ptr<KernelSeam> seam)
{
    const QString text = choice.trimmed();
    if (text == QLatin1String("none"))
        return nullptr;
    // For plain "test", mid(5) starts past the end and gives an empty option text.
    if (text == QLatin1String("test") || text.startsWith(QLatin1String("test:")))
        return std::make_unique<TestPatternDevice>(text.mid(5), std::move(clock));
    if (NetworkAddress::isNetworkChoice(text))
        return std::make_unique<NetworkCameraDevice>(text);
    if (text.isEmpty()) {
        if (const NetworkCameraOptions chosen = NetworkCameraSettings::read(); chosen.use) {
            NetworkStream::Options options;
            options.rtspOverUdp = chosen.overUdp;
            return std::make_unique<NetworkCameraDevice>(chosen.address, chosen.user,
                NetworkCameraSettings::password().value_or(QString()), options);
        }
    }
    const QString path = text.isEmpty() ? firstCaptureNode(*seam) : text;
    if (path.isEmpty())
        return nullptr;
    return std::make_unique<V4l2Device>(path, std::move(seam));
}

} // namespace VideoDeviceFactory
