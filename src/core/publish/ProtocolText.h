#pragma once

#include <QString>

// Texts that end up inside a protocol line: an FTP command (USER, PASS, CWD, STOR, ...) or an
// HTTP header (the access key in Authorization). A CR or LF there ends the line early, and
// whatever follows reaches the server as a command of its own; a NUL cuts the text short
// where libcurl reads it, so something other than what the user typed is sent. Such a text is
// refused before anything is sent.
namespace ProtocolText {

bool isForbidden(QChar c);

// Empty when the text may be sent; otherwise why not, with `what` as its subject ("The
// password"). The text itself is never quoted: it may be a secret.
QString problem(const QString &text, const QString &what);

// The text without the characters that are refused, for boxes that take a pasted text.
QString withoutForbidden(QString text);

} // namespace ProtocolText
