/*
 * Turns a capture time into a relative picture path and recognises such paths again later. The
 * constructor translates the pattern into a regular expression once; expand() runs the same
 * pattern through strftime and refuses results that leave the archive folder. numbered() and
 * shapeOf() have to agree on where the same-second number goes, or numbered pictures would no
 * longer match and sort.
 */
#include "ArchivePattern.h"

#include <QDir>

#include <ctime>

namespace {

// What each strftime field can produce, to recognise our own files again. Fields not
// listed may produce anything but a '/'.
QString fieldShape(QChar field)
{
    switch (field.unicode()) {
    case 'Y':
        return QStringLiteral("\\d{4}");
    case 'm':
    case 'd':
    case 'H':
    case 'M':
    case 'S':
    case 'y':
    case 'I':
    case 'U':
    case 'W':
    case 'V':
    case 'C':
        return QStringLiteral("\\d{2}");
    case 'j':
        return QStringLiteral("\\d{3}");
    case 'e':
        return QStringLiteral("[ \\d]\\d");
    case 'u':
    case 'w':
        return QStringLiteral("\\d");
    case 's':
        return QStringLiteral("\\d+");
    case '%':
        return QStringLiteral("%");
    default:
        return QStringLiteral("[^/]+");
    }
}

// The optional number goes before the last dot of the file name, or at the end when the name has
// none: "%H%M.jpg" takes both "1015.jpg" and "1015-2.jpg".
QRegularExpression shapeOf(const QString &pattern)
{
    QString re;
    const int dot = pattern.lastIndexOf(u'.');
    const bool hasSuffix = dot > pattern.lastIndexOf(u'/');
    for (int i = 0; i < pattern.size(); ++i) {
        if (hasSuffix && i == dot)
            re += QStringLiteral("(?<number>-\\d+)?");
        // ++i steps over the field letter too; a '%' at the very end has none and stays literal.
        if (pattern.at(i) == u'%' && i + 1 < pattern.size())
            re += fieldShape(pattern.at(++i));
        else
            re += QRegularExpression::escape(pattern.at(i));
    }
    if (!hasSuffix)
        re += QStringLiteral("(?<number>-\\d+)?");
    return QRegularExpression(QRegularExpression::anchoredPattern(re));
}

// In local time. strftime returns 0 when the text does not fit the buffer, so an overlong result
// comes back empty and expand() refuses it.
QString strftimeText(const QString &pattern, const QDateTime &moment)
{
    const std::time_t t = moment.toSecsSinceEpoch();
    std::tm local{};
    localtime_r(&t, &local);
    const QByteArray format = pattern.toUtf8();
    QByteArray out(4096, '\0');
    const std::size_t n = std::strftime(out.data(), out.size(), format.constData(), &local);
    return QString::fromUtf8(out.constData(), qsizetype(n));
}

} // namespace

// The shape comes from the cleaned pattern because expand() returns cleaned paths.
ArchivePattern::ArchivePattern(const QString &pattern)
    : m_pattern(pattern)
    , m_shape(shapeOf(QDir::cleanPath(pattern)))
{ }

ArchivePattern::Expanded ArchivePattern::expand(const QDateTime &moment) const
{
    const QString refused
        = QStringLiteral("The archive pattern \"%1\" is refused: ").arg(m_pattern);
    const QString text = strftimeText(m_pattern, moment);
    if (text.isEmpty() || text.endsWith(u'/'))
        return {{}, refused + QStringLiteral("it names no file")};
    if (text.startsWith(u'/'))
        return {{}, refused + QStringLiteral("it names a place outside the archive folder")};
    // Checked before cleanPath(), which would fold "a/../b.jpg" into "b.jpg" and hide the climb.
    for (const QString &part : text.split(u'/', Qt::SkipEmptyParts)) {
        if (part != QLatin1String(".") && part.startsWith(u'.'))
            return {{},
                refused
                    + QStringLiteral("it names a place outside the archive folder "
                                     "or a hidden file")};
    }
    return {QDir::cleanPath(text), {}};
}

QString ArchivePattern::numbered(const QString &path, int n)
{
    if (n == 0)
        return path;
    const int dot = path.lastIndexOf(u'.');
    const int slash = path.lastIndexOf(u'/');
    const QString suffix = QStringLiteral("-%1").arg(n);
    // No dot in the name itself, or only a leading one: "2025.07/pic" has its last dot at 4 and
    // its slash at 7, so it becomes "2025.07/pic-1".
    if (dot <= slash + 1)
        return path + suffix;
    return path.left(dot) + suffix + path.mid(dot);
}

bool ArchivePattern::matches(const QString &relativePath) const
{
    return m_shape.match(relativePath).hasMatch();
}

// The name of the first picture of its second, and its number in that second (0 for the
// first); "-10" sorts before "-2" and "-1" before "." as plain text.
std::pair<QString, qint64> ArchivePattern::sameSecondKey(const QString &relativePath) const
{
    const QRegularExpressionMatch match = m_shape.match(relativePath);
    const qsizetype at = match.capturedStart(u"number");
    if (at < 0)
        return {relativePath, 0};
    // For "1015-10.jpg" the group starts at 4 and the digits are "10"; removing 3 characters, dash
    // included, leaves "1015.jpg" and 10.
    const QStringView digits = match.capturedView(u"number").mid(1);
    return {QString(relativePath).remove(at, digits.size() + 1), digits.toLongLong()};
}

bool ArchivePattern::namedBefore(const QString &a, const QString &b) const
{
    return sameSecondKey(a) < sameSecondKey(b);
}
