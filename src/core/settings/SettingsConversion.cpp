/*
 * Turns stored text into numbers, positions and colours, and back. The locale-aware readers go
 * through toNumber, which trims the text and refuses infinities and NaN; toWhole then rounds and
 * checks the kind's range, while wholeIn parses plain digits without a locale. Failure is always
 * nullopt, so the caller picks the fallback.
 */
#include "SettingsConversion.h"

#include <cmath>
#include <limits>

namespace SettingsConversion {

namespace {

QLocale strict(QLocale locale)
{
    // By default QLocale would read "1,234" in an English format as 1234; rejecting the separator
    // makes it no number.
    locale.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    return locale;
}

bool inRange(SettingKind kind, double v)
{
    switch (kind) {
    case SettingKind::Whole16:
        return v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max();
    case SettingKind::Colour:
        return v >= 0 && v <= 0xFFFFFF;
    case SettingKind::Check:
        return v >= 0 && v <= 2;
    case SettingKind::Index:
        return v >= -1 && v <= std::numeric_limits<qint32>::max();
    default:
        return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
    }
}

} // namespace

std::optional<double> toNumber(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const double value = strict(locale).toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint32> toWhole(SettingKind kind, const QString &text, const QLocale &locale)
{
    const std::optional<double> number = toNumber(text, locale);
    if (!number)
        return std::nullopt;
    // Rounded before the range check: for Whole16, 32767.4 becomes 32767 and fits, 32767.5 becomes
    // 32768 and does not.
    const double whole = std::nearbyint(*number); // ties to even
    if (!inRange(kind, whole))
        return std::nullopt;
    return qint32(whole);
}

std::optional<int> wholeIn(const QString &text, int smallest, int largest)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < smallest || value > largest)
        return std::nullopt;
    return value;
}

std::optional<float> toPosition(const QString &text, const QLocale &locale)
{
    const std::optional<double> number = toNumber(text, locale);
    // Checked before the cast, because converting a double beyond float's range is undefined.
    if (!number || std::abs(*number) > std::numeric_limits<float>::max())
        return std::nullopt;
    return float(*number);
}

QString positionText(float twips, const QLocale &locale)
{
    return strict(locale).toString(double(twips), 'g', 7);
}

QColor fromColorRef(qint32 value)
{
    // Red sits in the lowest byte: 65535 is 0x00FFFF, so red 255, green 255, blue 0.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

qint32 toColorRef(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return qint32(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}

} // namespace SettingsConversion
