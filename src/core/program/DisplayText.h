#pragma once

#include <QString>

// Texts from outside (a server's reply, a file name, a setting) are shown in status lines,
// message boxes and printed lines. A line break in one would split its line in two and
// could pass for a line of the program's own; other control characters are invisible or
// move the cursor of a terminal. Every control character is therefore shown escaped:
// "\r", "\n", "\t" and "\x00"-style for the rest (C0, DEL, C1), "\u2028"-style for the
// Unicode line and paragraph separators.
namespace DisplayText {

QString escaped(const QString &text);

} // namespace DisplayText
