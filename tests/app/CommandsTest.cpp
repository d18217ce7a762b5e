/*
 * Checks the About window and the printing of a picture. The window's expected size is worked out
 * from twips and the screen's dots per inch, and its position is tested both as plain arithmetic
 * and on windows really shown. Printing goes to a PDF through a printer source handed to
 * PicturePrinter; pdftoppm turns the page back into a picture, and the bounding box of its red
 * area gives the printed size. The failure tests look for the reason in the returned text.
 */
#include "CommandsTest.h"

#include "PicturePrinter.h"
#include "frmAbout.h"

#include <QLabel>
#include <QMainWindow>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// A twip is 1/1440 inch: 6495 twips at 96 dots per inch are 433 pixels. The two screen directions
// may differ in density, so the caller passes the one for its axis.
int pixels(int twips, qreal dpi)
{
    return int(std::lround(twips * dpi / 1440));
}

// A PDF file standing in for a printer.
PicturePrinter::PrinterSource pdfPrinter(const QString &path)
{
    // The path is captured by value because the source is called later, when the argument may be
    // gone; each call hands a new printer to the caller, who owns it.
    return [path] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        return printer;
    };
}

// The page as a picture at 96 dots per inch, so that a pixel printed at scale 1 is a pixel.
QImage renderPage(const QString &pdf)
{
    const QString base = pdf + QStringLiteral("-page");
    QProcess render;
    // With -singlefile pdftoppm writes exactly base.png; otherwise it would add a page number to
    // the name and the load below would find nothing.
    render.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
            QStringLiteral("-singlefile"), pdf, base});
    // A missing program, a timeout or a failed run yields a null image, which the caller checks
    // before measuring.
    if (!render.waitForFinished(30000) || render.exitCode() != 0)
        return {};
    return QImage(base + QStringLiteral(".png"));
}

// The bounding box of the clearly red pixels.
QRect redArea(const QImage &page)
{
    QRect area;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            // White paper and pale, smoothed edge pixels fail the green and blue limits, so they
            // don't widen the box. With no red at all it stays empty, width 0.
            if (qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

} // namespace

void CommandsTest::aboutWindowLooks()
{
    frmAbout about;
    const QScreen *screen = about.screen();
    const qreal dpiX = screen->logicalDotsPerInchX();
    const qreal dpiY = screen->logicalDotsPerInchY();
    QCOMPARE(about.windowTitle(), "About Orlimmo");
    QVERIFY(!about.windowIcon().isNull());
    QVERIFY(about.isModal());
    // 433 by 141 pixels at 96 dots per inch; the equal minimum and maximum below mean that the
    // user cannot resize it.
    QCOMPARE(about.size(), QSize(pixels(6495, dpiX), pixels(2115, dpiY)));
    QCOMPARE(about.minimumSize(), about.maximumSize());
    const Qt::WindowFlags flags = about.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    const auto *label = about.findChild<QLabel *>("lblStatus");
    QVERIFY(label);
    QVERIFY(label->text().endsWith("    Version: 5.5.288"));
    QVERIFY(label->text().size() > QStringLiteral("    Version: 5.5.288").size());
    QCOMPARE(
        label->geometry(), QRect(0, pixels(1800, dpiY), pixels(6495, dpiX), pixels(375, dpiY)));
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    QCOMPARE(about.findChildren<QWidget *>().size(), 1); // no other controls
}

// The picture stands at the top left on white; below it, white up to the label.
void CommandsTest::aboutShowsItsPicture()
{
    frmAbout about;
    // grab() renders the window without showing it. At 96 dots per inch it is 433 pixels wide and
    // its label starts at row 120, so column 432 lies just right of the picture and row 115 just
    // below it.
    const QImage shown = about.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture = QImage(":/about/about.png").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.size(), QSize(431, 110));
    QCOMPARE(shown.copy(0, 0, 431, 110), picture);
    const QRgb white = qRgb(255, 255, 255);
    QCOMPARE(shown.pixel(432, 5), white);
    QCOMPARE(shown.pixel(200, 115), white);
    QCOMPARE(shown.pixel(2, shown.height() - 2), white); // the label's own background
}

void CommandsTest::centredPosition_data()
{
    QTest::addColumn<QRect>("mainOuter");
    QTest::addColumn<QSize>("aboutOuter");
    QTest::addColumn<QPoint>("topLeft");
    // Half the size difference is added to the main window's corner: 100 + (641 - 433) / 2 = 204.
    QTest::newRow("even") << QRect(100, 50, 641, 480) << QSize(433, 180) << QPoint(204, 200);
    QTest::newRow("odd differences round down")
        << QRect(100, 50, 640, 481) << QSize(449, 180) << QPoint(195, 200);
    // The difference is negative here: (300 - 433) / 2 gives -66, cut towards zero, and the
    // position is not moved back on screen.
    QTest::newRow("about wider than main")
        << QRect(0, 0, 300, 200) << QSize(433, 141) << QPoint(-66, 29);
}

void CommandsTest::centredPosition()
{
    QFETCH(QRect, mainOuter);
    QFETCH(QSize, aboutOuter);
    QFETCH(QPoint, topLeft);
    QCOMPARE(frmAbout::centredPosition(mainOuter, aboutOuter), topLeft);
}

void CommandsTest::aboutCentredOverMainWindow_data()
{
    QTest::addColumn<QRect>("mainGeometry");
    QTest::newRow("top left") << QRect(20, 30, 560, 420);
    QTest::newRow("elsewhere") << QRect(700, 500, 545, 405);
}

// The main window takes no input while the About window is open.
void CommandsTest::aboutCentredOverMainWindow()
{
    QFETCH(QRect, mainGeometry);
    QMainWindow main;
    main.setGeometry(mainGeometry);
    main.show();
    // The frame's size may be known only once the window system has shown the window, so both
    // windows are waited for before frameGeometry() is read.
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    frmAbout about(&main);
    about.centreOver(&main);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QRect outer = about.frameGeometry();
    const QRect mainOuter = main.frameGeometry();
    QCOMPARE(outer.topLeft(), frmAbout::centredPosition(mainOuter, outer.size()));
    QVERIFY(qAbs(outer.center().x() - mainOuter.center().x()) <= 1);
    QVERIFY(qAbs(outer.center().y() - mainOuter.center().y()) <= 1);
    QCOMPARE(QApplication::activeModalWidget(), &about);
    about.close();
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void CommandsTest::printsAtScale_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("printed"); // in 1/96 inch
    QTest::newRow("Print command") << 0.5 << QSize(200, 100);
    QTest::newRow("full size") << 1.0 << QSize(400, 200);
}

void CommandsTest::printsAtScale()
{
    QFETCH(double, scale);
    QFETCH(QSize, printed);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("page.pdf");
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::red);

    const PicturePrinter::Failure failure = PicturePrinter(pdfPrinter(pdf)).print(picture, scale);
    QVERIFY2(!failure, qPrintable(failure.value_or(QString())));

    const QImage page = renderPage(pdf);
    QVERIFY2(!page.isNull(), "pdftoppm could not render the printout");
    const QRect area = redArea(page);
    QVERIFY2(qAbs(area.width() - printed.width()) <= 1, qPrintable(QString::number(area.width())));
    QVERIFY2(
        qAbs(area.height() - printed.height()) <= 1, qPrintable(QString::number(area.height())));
}

void CommandsTest::printFailures_data()
{
    QTest::addColumn<bool>("withPrinter");
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no printer") << false << true << "No printer is set up";
    QTest::newRow("printer cannot start") << true << true << "Cannot print";
    QTest::newRow("no picture") << true << false << "no picture";
}

void CommandsTest::printFailures()
{
    QFETCH(bool, withPrinter);
    QFETCH(bool, withPicture);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // The folder is missing, so the PDF can't be created and the painter fails to begin.
    const QString unwritable = dir.filePath("missing/page.pdf");
    const PicturePrinter printer(
        withPrinter ? pdfPrinter(unwritable) : [] { return std::unique_ptr<QPrinter>(); });
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);

    // This has to come before the print call; the test also fails if the warning never arrives.
    if (reason == "Cannot print")
        QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    const PicturePrinter::Failure failure = printer.print(withPicture ? picture : QImage(), 0.5);
    QVERIFY(failure);
    QVERIFY2(failure->contains(reason), qPrintable(*failure));
    QVERIFY(!QFile::exists(unwritable));
}

// The desktop's own printer list, as the Print command uses it.
void CommandsTest::noPrinterSetUp()
{
    // With a default printer present the call below would really print a page.
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("this machine has a default printer");
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QCOMPARE(PicturePrinter().print(picture, 0.5), QStringLiteral("No printer is set up"));
}
