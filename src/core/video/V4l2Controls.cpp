/*
 * Walks the driver's control list and converts each entry that has a matching kind into a
 * VideoControl with its limits, flags, menu and present value. enumerate() drives the walk,
 * fromQuery() converts or rejects one entry, and read() fetches a value both here and for callers
 * that have just written one.
 */
#include "V4l2Controls.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <limits>

namespace V4l2Controls {

namespace {

qint32 narrow(qint64 value)
{
    // Saturates instead of wrapping: 5000000000 becomes 2147483647.
    return qint32(std::clamp<qint64>(
        value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

std::optional<VideoControl::Kind> kindOf(quint32 type)
{
    switch (type) {
    case V4L2_CTRL_TYPE_INTEGER:
        return VideoControl::Kind::Integer;
    case V4L2_CTRL_TYPE_BOOLEAN:
        return VideoControl::Kind::Boolean;
    case V4L2_CTRL_TYPE_MENU:
    case V4L2_CTRL_TYPE_INTEGER_MENU:
        return VideoControl::Kind::Menu;
    case V4L2_CTRL_TYPE_BUTTON:
        return VideoControl::Kind::Button;
    default:
        return std::nullopt;
    }
}

QList<VideoControl::MenuItem> menuItems(const V4l2Ioctl &io, const v4l2_query_ext_ctrl &query)
{
    QList<VideoControl::MenuItem> items;
    // The maximum is inclusive, and the 64-bit index can step past it without wrapping. Each item
    // keeps the driver's index, so after a hole its place in the list differs from that index.
    for (qint64 index = query.minimum; index <= query.maximum; ++index) {
        v4l2_querymenu entry{};
        entry.id = query.id;
        entry.index = quint32(index);
        if (V4L2_IOCTL(io, VIDIOC_QUERYMENU, &entry))
            continue; // drivers leave holes in their menus
        // The value and the name share a union in v4l2_querymenu, so the type decides which one
        // may be read.
        const QString name = query.type == V4L2_CTRL_TYPE_INTEGER_MENU
            ? QString::number(entry.value)
            : QString::fromUtf8(reinterpret_cast<const char *>(entry.name));
        items.append({qint32(index), name});
    }
    return items;
}

std::optional<VideoControl> fromQuery(const V4l2Ioctl &io, const v4l2_query_ext_ctrl &query)
{
    const std::optional<VideoControl::Kind> kind = kindOf(query.type);
    if (!kind || (query.flags & V4L2_CTRL_FLAG_DISABLED))
        return std::nullopt;
    VideoControl control;
    control.id = query.id;
    control.name = QString::fromUtf8(query.name);
    control.kind = *kind;
    control.minimum = narrow(query.minimum);
    control.maximum = narrow(query.maximum);
    // A step of 0 is raised to 1, so users of the control can count on a positive step.
    control.step = std::max<qint32>(1, narrow(qint64(query.step)));
    // The default stands in as the value when the control cannot be read below.
    control.defaultValue = control.value = narrow(query.default_value);
    control.readOnly = query.flags & V4L2_CTRL_FLAG_READ_ONLY;
    control.inactive = query.flags & V4L2_CTRL_FLAG_INACTIVE;
    control.grabbed = query.flags & V4L2_CTRL_FLAG_GRABBED;
    if (*kind == VideoControl::Kind::Menu)
        control.menuItems = menuItems(io, query);
    const bool readable
        = *kind != VideoControl::Kind::Button && !(query.flags & V4L2_CTRL_FLAG_WRITE_ONLY);
    if (readable)
        control.value = read(io, query.id).value_or(control.value);
    return control;
}

} // namespace

QList<VideoControl> enumerate(const V4l2Ioctl &io)
{
    QList<VideoControl> controls;
    v4l2_query_ext_ctrl query{};
    // The flag with no id asks for the first control.
    query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    // The driver reports the end of its list as an error, so any failure ends the walk and keeps
    // what was found so far.
    while (V4L2_IOCTL(io, VIDIOC_QUERY_EXT_CTRL, &query) == 0) {
        if (std::optional<VideoControl> control = fromQuery(io, query))
            controls.append(*control);
        // Taken before the query is cleared, and also after a rejected control, so the walk moves
        // on past it.
        const quint32 next = query.id | V4L2_CTRL_FLAG_NEXT_CTRL;
        query = {};
        query.id = next;
    }
    return controls;
}

std::optional<qint32> read(const V4l2Ioctl &io, quint32 id)
{
    v4l2_control control{id, 0};
    if (V4L2_IOCTL(io, VIDIOC_G_CTRL, &control))
        return std::nullopt;
    return control.value;
}

} // namespace V4l2Controls
