/*
 * Converts between seconds and the "mm:ss" text of the countdown. Reading splits the text at the
 * first colon, passes both parts through leadingNumber() and adds them up.
 */
#include "CountdownText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace CountdownText {

namespace {

QString twoDigits(qint32 value)
{
    // Widened to 64 bits first, as the lowest 32-bit value has no positive counterpart.
    const QString digits = QString::number(std::llabs(qint64(value))).rightJustified(2, u'0');
    return value < 0 ? u'-' + digits : digits;
}

// The text with blanks, tabs and line feeds removed, as the number reader ignores them.
QString withoutBlanks(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            out += c;
    }
    return out;
}

qsizetype digitsFrom(const QString &s, qsizetype i)
{
    // isDigit() also accepts digits of other scripts; the second test keeps to ASCII.
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
        ++i;
    return i;
}

} // namespace

QString ShowMinutes(qint32 seconds)
{
    // Division and remainder both take the sign of the value: -75 shows as "-01:-15".
    return twoDigits(seconds / 60) + u':' + twoDigits(seconds % 60);
}

double leadingNumber(const QString &text)
{
    const QString s = withoutBlanks(text);
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    const qsizetype intStart = i;
    i = digitsFrom(s, i);
    bool any = i > intStart;
    if (i < s.size() && s[i] == u'.') {
        const qsizetype fracEnd = digitsFrom(s, i + 1);
        any = any || fracEnd > i + 1;
        i = fracEnd;
    }
    // A lone sign or point has no digit and counts as 0.
    if (!any)
        return 0.0;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            ++j;
        const qsizetype expEnd = digitsFrom(s, j);
        // The exponent belongs to the number only if it has digits: "2e" reads as 2, "1.5e1" as
        // 15.
        if (expEnd > j)
            i = expEnd;
    }
    return s.left(i).toDouble();
}

qint16 ConvertMinutesToSeconds(const QString &text)
{
    const qsizetype p = text.indexOf(u':') + 1; // 1-based, 0 when absent
    // For "1:30" p is 2, so the parts are "1:" and "30", and the colon ends the first number. For
    // "90" p is 0, so the minutes are empty and the whole text is seconds.
    const double minutes = leadingNumber(text.left(p));
    const double seconds = leadingNumber(text.mid(p));
    const double total = std::nearbyint(minutes * 60.0 + seconds); // ties to even
    constexpr double lo = std::numeric_limits<qint16>::min();
    constexpr double hi = std::numeric_limits<qint16>::max();
    // Clamped before the cast, which could not hold more: "600:00" is 36000 and becomes 32767.
    return qint16(std::clamp(total, lo, hi));
}

} // namespace CountdownText
