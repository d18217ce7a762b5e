#pragma once

#include <QString>
#include <QtGlobal>

namespace CountdownText {

// Minutes and seconds as "mm:ss"; each part keeps its own sign ("00:-01" for -1) and
// grows past two digits when it must ("100:00").
QString ShowMinutes(qint32 seconds);

// "m:ss" (or a bare number of seconds) to seconds, rounded half to even into 16 bits.
// Reads each part like a lenient number parser: blanks anywhere are skipped, "." is the
// decimal point, reading stops at the first character that cannot continue the number.
qint16 ConvertMinutesToSeconds(const QString &text);

// The leading number of a text by the rule above; 0 when the text does not start with one.
double leadingNumber(const QString &text);

} // namespace CountdownText
