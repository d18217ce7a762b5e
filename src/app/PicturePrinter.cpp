/*
 * Draws a picture from the top-left corner of a printer page. Each print asks the stored source
 * for a printer and owns it for that one call; each step that fails returns early with its reason,
 * and an empty result means success.
 */
#include "PicturePrinter.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

PicturePrinter::PicturePrinter(PrinterSource source)
    : m_source(std::move(source))
{ }

PicturePrinter::Failure PicturePrinter::print(const QImage &picture, qreal scale) const
{
    if (picture.isNull())
        return QStringLiteral("There is no picture to print");
    const std::unique_ptr<QPrinter> printer = m_source ? m_source() : nullptr;
    if (!printer)
        return QStringLiteral("No printer is set up");
    QPainter painter;
    if (!painter.begin(printer.get()))
        return QStringLiteral("Cannot print on %1").arg(printer->printerName());
    // Printer dots per picture pixel: at 600 dots per inch and scale 0.5 this is 600 / 96 * 0.5 =
    // 3.125, so 320 pixels cover 1000 dots.
    const qreal dotsPerPixel = printer->resolution() / PixelsPerInch * scale;
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(picture.size()) * dotsPerPixel), picture);
    // Ending the painter ends the document, which sends the page to the printer.
    if (!painter.end())
        return QStringLiteral("Printing on %1 failed").arg(printer->printerName());
    return std::nullopt;
}

std::unique_ptr<QPrinter> PicturePrinter::defaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!printer->isValid())
        return nullptr;
    return printer;
}
