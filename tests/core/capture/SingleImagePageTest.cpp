/*
 * Checks the single-image HTML page down to its bytes, together with the Windows-1252 encoding of
 * its text and the way it reaches the disk. The byte tests compare build() and encode() with
 * spelled-out bytes; the file tests then use build() as their reference, so they rely on the
 * former. Every file test works in its own temporary folder.
 */
#include "SingleImagePageTest.h"

#include "TestFiles.h"
#include "capture/SingleImagePage.h"
#include "capture/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Spells out the expected frame independently of the code under test, CRLF line ends included. The
// image argument must bring its own trailing space and line end.
QByteArray page(const QByteArray &heading, const QByteArray &image)
{
    return "<html><head>\r\n"
           "<meta http-equiv=\"Refresh\" content=\"60\">\r\n"
           "</head><body>\r\n"
           "<h2>"
        + heading + "</h2>\r\n" + image + "</body></html>\r\n";
}

using TestFiles::readAll;

} // namespace

void SingleImagePageTest::bytes_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("image");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("defaults")
        << "Vuestrel-Divo"
        << "vuestrellite.jpg" << 160 << 120
        << page("Vuestrel-Divo", "<img src=\"vuestrellite.jpg\" Width = 160 Height = 120 > \r\n");
    QTest::newRow("empty title and image")
        << ""
        << "" << 160 << 120 << page("", "<img src=\"\" Width = 160 Height = 120 > \r\n");
    QTest::newRow("320 x 240") << "T"
                               << "a.jpg" << 320 << 240
                               << page("T", "<img src=\"a.jpg\" Width = 320 Height = 240 > \r\n");
    // Markup in the title and a negative height pass through unchanged, and 1920 gets no thousands
    // separator.
    QTest::newRow("HTML is not escaped, numbers plain")
        << "<b>&\"</b>"
        << "x y.jpg" << 1920 << -1
        << page("<b>&\"</b>", "<img src=\"x y.jpg\" Width = 1920 Height = -1 > \r\n");
    // Each character without a Windows-1252 byte becomes one question mark, the emoji included,
    // while é in the file name becomes the single byte E9.
    QTest::newRow("non-Latin title")
        << "Kamera Жук 😀"
        << "é.jpg" << 160 << 120
        << page("Kamera ??? ?", "<img src=\"\xE9.jpg\" Width = 160 Height = 120 > \r\n");
}

void SingleImagePageTest::bytes()
{
    QFETCH(QString, title);
    QFETCH(QString, image);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QByteArray, expected);
    QCOMPARE(SingleImagePage::build({title, image, width, height}), expected);
}

void SingleImagePageTest::windows1252_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII") << "Az09 ~" << QByteArray("Az09 ~");
    QTest::newRow("Latin-1 range") << "\u00A0é\u00FF" << QByteArray("\xA0\xE9\xFF");
    QTest::newRow("the 0x80 block") << "€‚ƒ™Ÿ" << QByteArray("\x80\x82\x83\x99\x9F");
    QTest::newRow("unassigned bytes keep their controls")
        << "\u0081\u009D" << QByteArray("\x81\x9D");
    // Unlike U+0081 above, these two code points have their byte values taken, by the euro and
    // trade mark signs, so passing them through would turn them into other characters.
    QTest::newRow("other C1 controls") << "\u0080\u0099" << QByteArray("??");
    QTest::newRow("Cyrillic, CJK") << "Ж中" << QByteArray("??");
    QTest::newRow("outside the basic plane is one character") << "a😀b" << QByteArray("a?b");
    // The unpaired half becomes one question mark and must not swallow the x after it.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + u'x' << QByteArray("?x");
}

void SingleImagePageTest::windows1252()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Windows1252::encode(text), bytes);
}

void SingleImagePageTest::writeReplacesWholePage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vuestrellite.htm"));
    const SingleImagePage::Content defaults{
        QStringLiteral("Vuestrel-Divo"), QStringLiteral("vuestrellite.jpg"), 160, 120};
    // This first page is 178 bytes, 10 longer than the second, so writing over it without
    // truncation would leave a tail and break the size check below.
    QVERIFY(SingleImagePage::write(path,
        {QStringLiteral("A much longer title than later"), QStringLiteral("first.jpg"), 640, 480})
                .ok());
    const FileWriteResult second = SingleImagePage::write(path, defaults);
    QVERIFY2(second.ok(), qPrintable(second.error));
    const QByteArray written = readAll(path);
    QCOMPARE(written.size(), 168);
    QCOMPARE(written, SingleImagePage::build(defaults));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"vuestrellite.htm"});
}

// A page that already reads right stays the very same file; another page replaces it.
void SingleImagePageTest::unchangedPageIsNotRewritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vuestrellite.htm"));
    // The inode number identifies the file itself, so a replacement shows even when name and
    // content are the same. It returns 0 if the file cannot be examined.
    auto inode = [&] {
        struct stat st
        { };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    SingleImagePage::Content content{
        QStringLiteral("Garden"), QStringLiteral("vuestrellite.jpg"), 160, 120};
    QVERIFY(SingleImagePage::write(path, content).ok());
    const ino_t first = inode();
    QVERIFY(SingleImagePage::write(path, content).ok());
    QCOMPARE(inode(), first);
    content.width = 320;
    content.height = 240;
    QVERIFY(SingleImagePage::write(path, content).ok());
    // The new size changes the page text, so this write must put a different file in place.
    QVERIFY(inode() != first);
    QCOMPARE(readAll(path), SingleImagePage::build(content));
}

void SingleImagePageTest::writeIntoMissingFolderFails()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/page.htm"));
    const FileWriteResult result = SingleImagePage::write(path, {});
    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(path), qPrintable(result.error));
    QVERIFY2(result.error.contains(QStringLiteral("No such file or directory")),
        qPrintable(result.error));
    // Directories are listed too, so the test also fails if the writer creates the missing folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}
