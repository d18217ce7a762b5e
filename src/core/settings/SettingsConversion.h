#pragma once

#include "SettingsTable.h"

#include <QColor>
#include <QLocale>
#include <QString>

#include <optional>

// Stored texts to values and back. Numbers are read in the user's number format
// (optional sign, digits, optional fraction, no grouping); whole-number kinds take the
// nearest whole number, a half going to the even neighbour, and must fit their range.
namespace SettingsConversion {

std::optional<double> toNumber(const QString &text, const QLocale &locale);

// For Whole32, Whole16, Colour, Check and Index; nullopt when not a number or out of range.
// An index is only checked against -1 and the 32-bit range: the list knows its length.
std::optional<qint32> toWhole(SettingKind kind, const QString &text, const QLocale &locale);

// Our own groups beside the window's section keep whole numbers as plain digits, whatever
// the user's number format; nullopt when the text is none or lies outside the range.
std::optional<int> wholeIn(const QString &text, int smallest, int largest);

std::optional<float> toPosition(const QString &text, const QLocale &locale);
QString positionText(float twips, const QLocale &locale); // at most 7 significant digits

QColor fromColorRef(qint32 value); // 0x00BBGGRR
qint32 toColorRef(const QColor &colour);

} // namespace SettingsConversion
