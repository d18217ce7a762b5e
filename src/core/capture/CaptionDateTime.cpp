#include "CaptionDateTime.h"

#include "program/DateTimeText.h"
#include "settings/DesignedControls.h"

namespace CaptionDateTime {

namespace {

QString formatted(const QDateTime &moment, const QLocale &locale, const QString &pattern)
{
    // A pattern of a few thousand "MMMM" would give a text several times its own length.
    return locale.toString(moment, pattern).left(DesignedControls::textBoxMaxLength);
}

} // namespace

QString text(const QDateTime &moment, const QLocale &locale, const QString &pattern)
{
    if (pattern.isEmpty())
        return DateTimeText::captionText(moment, locale);
    const QString shown = formatted(moment, locale, pattern);
    return shown.trimmed().isEmpty() ? DateTimeText::captionText(moment, locale) : shown;
}

// Two moments that differ in every field, the half of the day included: a pattern with any
// field at all shows them differently.
std::optional<QString> problem(const QString &pattern, const QLocale &locale)
{
    if (pattern.isEmpty())
        return std::nullopt;
    const QDateTime one(QDate(2001, 2, 3), QTime(4, 5, 6, 7));
    const QDateTime other(QDate(2012, 11, 24), QTime(15, 16, 17, 890));
    const QString first = formatted(one, locale, pattern);
    if (first.trimmed().isEmpty())
        return QStringLiteral("This pattern gives no text; the locale's date and time are shown "
                              "instead.");
    if (first == formatted(other, locale, pattern))
        return QStringLiteral("This pattern shows no date or time, only the same text every "
                              "time. Letters such as yyyy, MM, dd, HH, mm and ss stand for the "
                              "fields; text in single quotes stays as it is.");
    return std::nullopt;
}

} // namespace CaptionDateTime
