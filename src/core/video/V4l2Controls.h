#pragma once

#include "V4l2Ioctl.h"
#include "VideoControl.h"

#include <QList>

#include <optional>

// The device's own controls, read with VIDIOC_QUERY_EXT_CTRL and VIDIOC_QUERYMENU, in the
// order the driver lists them. Kinds a settings dialog cannot show (strings, 64-bit values,
// compound controls, class headings) are left out.
namespace V4l2Controls {

QList<VideoControl> enumerate(const V4l2Ioctl &io);

// The control's value as the device reports it; nothing when it cannot be read.
std::optional<qint32> read(const V4l2Ioctl &io, quint32 id);

} // namespace V4l2Controls
