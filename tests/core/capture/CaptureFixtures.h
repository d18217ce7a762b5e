#pragma once

#include "capture/CaptionOptions.h"

#include <QMetaType>

Q_DECLARE_METATYPE(CaptionOptions)

namespace fixture {

// Centred caption options with the given mode, lines and frame size (0: no frame).
inline CaptionOptions options(bool split, bool top, bool bottom, int frame)
{
    CaptionOptions o;
    o.split = split;
    o.topLine = top;
    o.bottomLine = bottom;
    o.centered = true;
    o.frameOn = frame > 0;
    o.frameSize = frame;
    return o;
}

} // namespace fixture
