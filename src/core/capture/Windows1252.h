#pragma once

#include <QByteArray>
#include <QStringView>

// Text in the Windows "ANSI" code page 1252, which is what browsers assume for a page that
// declares no character set. One byte per character; a character the code page cannot
// hold becomes one "?" (also a character outside the basic plane, written as two UTF-16
// units). Qt's own converter would put the control byte 0x1A there instead.
namespace Windows1252 {

QByteArray encode(QStringView text);

} // namespace Windows1252
