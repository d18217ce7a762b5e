#pragma once

#include "KernelSeam.h"
#include "TestPatternDevice.h"
#include "VideoDevice.h"

#include <memory>

// Picks the video device from a choice text, normally the VUESTREL_VIDEO environment variable:
//   empty / unset     the network camera chosen in the settings, else the first V4L2
//                     capture node (/dev/video0, 1, ...), or none
//   "none"            no device
//   "test[:options]"  the test pattern (see TestPatternDevice)
//   "scheme://..."    a network camera: rtsp://, rtsps://, http:// or https://
//   anything else     the V4L2 node at that path
namespace VideoDeviceFactory {

inline constexpr char environmentVariable[] = "VUESTREL_VIDEO";

std::unique_ptr<VideoDevice> create(
    const QString &choice, TestPatternDevice::Clock clock, std::shared_ptr<KernelSeam> seam);

// The capture nodes under `folder`, in number order (video2 before video10).
QString firstCaptureNode(KernelSeam &seam, const QString &folder = QStringLiteral("/dev"));

} // namespace VideoDeviceFactory
