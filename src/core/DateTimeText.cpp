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

} // namespace

QString longTimeFormat(const QLocale &locale)
{
    return withoutZone(locale.timeFormat(QLocale::LongFormat));
}

QString captionText(const QDateTime &moment, const QLocale &locale)
{
    return locale.toString(moment.date(), QLocale::ShortFormat) + u' '
        + locale.toString(moment.time(), longTimeFormat(locale));
}

QString generalDate(const QDateTime &moment, const QLocale &locale)
{
    if (moment.time() == QTime(0, 0))
        return locale.toString(moment.date(), QLocale::ShortFormat);
    return captionText(moment, locale);
}

} // namespace DateTimeText
