#include "DateTimeText.h"

namespace DateTimeText {

namespace {

// Drops the 't' (time zone) fields of a Qt time format, leaving quoted literals alone.
QString withoutZone(const QString &format)
{
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            out += c;
    }
    return out.simplified();
}

// Widens a two-digit year field of a Qt date format to four digits, leaving quoted literals
// alone: "12/16/26" reads as a day of another century once a picture is kept for years.
QString withFourDigitYear(const QString &format)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u'y') {
            out += c;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == u'y')
            ++run;
        out += QString(run == 2 ? 4 : run, u'y');
        i += run - 1;
    }
    return out;
}

} // namespace

QString shortDateFormat(const QLocale &locale)
{
    return withFourDigitYear(locale.dateFormat(QLocale::ShortFormat));
}

QString longTimeFormat(const QLocale &locale)
{
    return withoutZone(locale.timeFormat(QLocale::LongFormat));
}

QString captionText(const QDateTime &moment, const QLocale &locale)
{
    return locale.toString(moment.date(), shortDateFormat(locale)) + u' '
        + locale.toString(moment.time(), longTimeFormat(locale));
}

// Midnight at the resolution the text shows: 00:00:00.4 is written as midnight too.
QString generalDate(const QDateTime &moment, const QLocale &locale)
{
    const QTime time = moment.time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return locale.toString(moment.date(), shortDateFormat(locale));
    return captionText(moment, locale);
}

} // namespace DateTimeText
