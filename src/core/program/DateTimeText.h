#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace DateTimeText {

// The locale's short date format with a four-digit year.
QString shortDateFormat(const QLocale &locale);

// The locale's long time format with the time-zone name taken out: status lines and
// captions show the wall-clock time only.
QString longTimeFormat(const QLocale &locale);

// Short date, one blank, long time: the date-time line of a caption.
QString captionText(const QDateTime &moment, const QLocale &locale);

// As the caption, but a moment exactly at midnight gives the date alone.
QString generalDate(const QDateTime &moment, const QLocale &locale);

} // namespace DateTimeText
