#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// The date-time line of a caption: the locale's short date and long time, or the user's own
// pattern in Qt's form ("yyyy-MM-dd HH:mm:ss", "dddd d MMMM, HH:mm"; text in single quotes
// stays as it is), with the locale's names of days and months.
namespace CaptionDateTime {

// A pattern that gives no text falls back to the locale's form: the picture keeps its time
// stamp. The text is cut at the length of a title.
QString text(const QDateTime &moment, const QLocale &locale, const QString &pattern);

// Why a pattern will not show the moment, for the user who types it; nullopt when it does.
// An empty pattern stands for the locale's form and is fine.
std::optional<QString> problem(const QString &pattern, const QLocale &locale);

} // namespace CaptionDateTime
