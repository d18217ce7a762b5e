#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPrinter;

// Prints a picture on one page without asking anything, at a scale of its screen size
// (a pixel counts as 1/96 inch). Failures come back as a reason; the caller decides how
// to tell the user, and the program carries on.
class PicturePrinter
{
public:
    using Failure = std::optional<QString>;
    // Hands out the printer to print on, or null when there is none.
    using PrinterSource = std::function<std::unique_ptr<QPrinter>()>;

    static constexpr qreal PixelsPerInch = 96;

    explicit PicturePrinter(PrinterSource source = defaultPrinter);

    Failure print(const QImage &picture, qreal scale) const;

    // The desktop's default printer; null when no printer is set up.
    static std::unique_ptr<QPrinter> defaultPrinter();

private:
    PrinterSource m_source;
};
