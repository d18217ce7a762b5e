#pragma once

#include <QByteArray>
#include <QString>

// The camera's topics, all below one prefix P: P/availability, P/motion, P/capture,
// P/snapshot (published) and P/command (subscribed). Everything that goes into a topic or
// into the CONNECT is checked here first, so that a setting can neither widen a
// subscription nor split a protocol line.
namespace MqttTopics {

inline constexpr char Availability[] = "availability";
inline constexpr char Motion[] = "motion";
inline constexpr char Capture[] = "capture";
inline constexpr char Snapshot[] = "snapshot";
inline constexpr char Command[] = "command";

// The prefix as it is used: surrounding blanks and trailing "/" taken off.
QString cleanPrefix(const QString &prefix);
// Why a (clean) prefix cannot be used: empty when it can. Wildcards (+, #) and control
// characters are refused, as is a leading "$" (the broker's own topics).
QString prefixProblem(const QString &prefix);
// True when a text for the CONNECT (host, user, password) holds CR, LF or NUL.
bool breaksLines(const QString &text);

QByteArray topic(const QString &prefix, const char *leaf); // "prefix/leaf", UTF-8

// The prefix as Home Assistant takes a node id: letters, digits, "_" and "-" only, every
// other character becoming "_".
QString nodeId(const QString &prefix);

} // namespace MqttTopics
