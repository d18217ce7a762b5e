/*
 * Turns the option text into a TestPatternOptions, working through the parts from left to right.
 * Each part is matched by name and its value is checked by sizeFrom() or spanFrom(). The first
 * part that fits nothing stops the work and leaves its reason in error, so callers must check ok()
 * before they use the other fields.
 */
#include "TestPatternOptions.h"

#include <QRegularExpression>

namespace {

const QString Known = QStringLiteral("sizes=WxH,..., lost=A-B, still, object=A-B, light=A-B");

std::optional<QSize> sizeFrom(const QString &text)
{
    // At most five digits a side, so toInt() cannot overflow.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return QSize(match.captured(1).toInt(), match.captured(2).toInt());
}

// "A-B" in seconds after the first opening, A before B.
std::optional<TestPatternOptions::Span> spanFrom(const QString &text)
{
    // A minus sign splits too, so "-1-5" has three parts and is refused, while "2-5.5" becomes
    // 2000 to 5500 ms.
    const QStringList ends = text.split(u'-');
    if (ends.size() != 2)
        return std::nullopt;
    bool fromOk = false;
    bool toOk = false;
    const double from = ends[0].toDouble(&fromOk);
    const double to = ends[1].toDouble(&toOk);
    if (!fromOk || !toOk || from < 0 || to <= from || to > 1e6)
        return std::nullopt;
    return TestPatternOptions::Span{qRound64(from * 1000), qRound64(to * 1000)};
}

QString refused(const QString &option, const QString &why)
{
    // Passing all three to one arg() call keeps a "%1" typed in the option from being replaced.
    return QStringLiteral("Test pattern: %1 \"%2\" (known options: %3)").arg(why, option, Known);
}

} // namespace

TestPatternOptions TestPatternOptions::parse(const QString &text)
{
    TestPatternOptions options;
    bool inSizes = false; // a bare size continues the list of "sizes="
    static const QRegularExpression separators(QStringLiteral("[,:]"));
    // Empty parts are skipped, so an empty text gives the defaults without an error.
    for (const QString &option : text.split(separators, Qt::SkipEmptyParts)) {
        const QString name = option.section(u'=', 0, 0);
        const QString value = option.section(u'=', 1);
        const bool hasValue = option.contains(u'=');
        std::optional<Span> span;
        if (inSizes && !hasValue && sizeFrom(option)) {
            options.sizes.append(*sizeFrom(option));
            continue;
        }
        // Any other option ends the list: in "sizes=160x120,still,320x240" the last part is
        // refused as unknown.
        inSizes = false;
        if (name == QLatin1String("sizes") && sizeFrom(value)) {
            options.sizes.append(*sizeFrom(value));
            inSizes = true;
        } else if (option == QLatin1String("still")) {
            options.still = true;
        } else if (name == QLatin1String("lost") && (span = spanFrom(value))) {
            // A repeated span option replaces the earlier one, whereas repeated sizes add up.
            options.lost = *span;
        } else if (name == QLatin1String("object") && (span = spanFrom(value))) {
            options.object = *span;
        } else if (name == QLatin1String("light") && (span = spanFrom(value))) {
            options.light = *span;
        } else {
            const bool known = QStringList{"sizes", "lost", "object", "light"}.contains(name);
            options.error = refused(option, known ? "bad value in" : "unknown option");
            return options;
        }
    }
    return options;
}
