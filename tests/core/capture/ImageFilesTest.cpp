/*
 * Writes small drawn pictures as JPEG, BMP and GIF, then reads them back to check colours, header
 * facts, permissions and what is left in the folder. init() gives every row a folder of its own,
 * which is why tests can compare the whole folder listing with an exact list of names. The tests
 * that cover failures, permissions and bad names take the format as a row and reach the writer
 * through saverFor(), so one body serves the three formats. FileSizeLimit and umask change the
 * whole process, so their effects have to be undone before other tests run.
 */
#include "ImageFilesTest.h"

#include "TestFiles.h"
#include "capture/ImageFileWriter.h"
#include "files/AtomicFile.h"
#include "video/BuiltInPictures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using Save = std::function<FileWriteResult(const QImage &, const QString &)>;

// Maps a row's format name to a writer with one common signature. A name other than "jpg" or "bmp"
// falls through to GIF. The JPEG case builds a new ImageFileWriter for each call, so encoder reuse
// is covered by the tests that keep their own writer.
Save saverFor(const QString &format)
{
    if (format == u"jpg")
        return
            [](const QImage &i, const QString &p) { return ImageFileWriter().saveJpeg(i, p, 95); };
    if (format == u"bmp")
        return ImageFileWriter::saveBmp;
    return ImageFileWriter::saveGif;
}

// Four flat quarters, so colour swaps and channel order mistakes show.
QImage quarters(QImage::Format format = QImage::Format_RGB32)
{
    // Painted as RGB32 whatever format is asked for, because QPainter cannot draw on an indexed
    // image; the conversion comes last.
    QImage image(160, 120, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 80, 60, QColor(220, 30, 30));
    painter.fillRect(80, 0, 80, 60, QColor(30, 200, 30));
    painter.fillRect(0, 60, 80, 60, QColor(30, 30, 220));
    painter.fillRect(80, 60, 80, 60, QColor(250, 250, 250));
    painter.end();
    return image.convertToFormat(format);
}

// Smooth colour ramps: far more than 256 colours.
QImage gradient()
{
    // The divisors are the largest x, y and x + y (199, 149 and 199 + 149 = 348), so each channel
    // runs from 0 to exactly 255. The pixel at (100, 75), for example, is (128, 128, 128).
    QImage image(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / 199, y * 255 / 149, (x + y) * 255 / 348));
    }
    return image;
}

// Compares channel by channel, so one channel that is far off fails even when the other two match.
// Alpha is ignored.
bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Asks ImageMagick for facts about a file, as a reader independent of Qt. The result is empty when
// the tool is not installed, and callers then leave out that part of the check.
QString identify(const QString &format, const QString &path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("identify"));
    if (tool.isEmpty())
        return {};
    QProcess process;
    process.start(tool, {QStringLiteral("-format"), format, path});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

using TestFiles::readAll;

// Makes every write past a few bytes fail with EFBIG, as a full disk would, for the
// lifetime of the object.
class FileSizeLimit
{
public:
    // The signal has to be ignored before the limit drops: by default SIGXFSZ ends the process,
    // and only when it is ignored does write() return EFBIG. The limit holds for every file the
    // process writes, so keep the object's scope small.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Lowers the soft limit alone. The hard limit stays as it was, so an unprivileged process
        // may raise the soft one again in the destructor.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back first, so no write can meet the low limit with the default signal
        // action in force.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

void ImageFilesTest::init()
{
    // Static, so one temporary root serves the whole run and is removed at exit. The row "jpg,
    // disk full" gets a folder ending in "failedWriteKeepsOldFile-jpg,_disk_full"; a test without
    // rows gets its name and a bare hyphen.
    static QTemporaryDir root;
    m_folder = root.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u'-'
        + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    QDir().mkpath(m_folder);
}

void ImageFilesTest::jpegDecodesToSource_data()
{
    // The rows vary channel order, bytes per pixel, alpha and bit depth, each of which needs its
    // own handling on the way to the encoder.
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("RGB32") << QImage::Format_RGB32;
    QTest::newRow("ARGB32") << QImage::Format_ARGB32;
    QTest::newRow("premultiplied ARGB32") << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("RGB888") << QImage::Format_RGB888;
    QTest::newRow("RGBA8888") << QImage::Format_RGBA8888;
    QTest::newRow("BGR888") << QImage::Format_BGR888;
    QTest::newRow("RGB16") << QImage::Format_RGB16;
}

void ImageFilesTest::jpegDecodesToSource()
{
    QFETCH(QImage::Format, format);
    const QString path = m_folder + QStringLiteral("/picture.jpg");
    ImageFileWriter writer;
    const FileWriteResult result = writer.saveJpeg(quarters(format), path, 95);
    QVERIFY2(result.ok(), qPrintable(result.error));

    const QImage decoded(path, "JPEG");
    // The reference stays RGB32 rather than the row's format, so the tolerance of 8 also has to
    // cover what RGB16 loses: its five-bit channels move in steps of about 8.
    const QImage source = quarters();
    QCOMPARE(decoded.size(), source.size());
    // These are the centres of the four quarters, 30 pixels or more from a colour edge, where
    // JPEG's blocks and halved colour resolution would mix neighbours.
    for (QPoint p : {QPoint(40, 30), QPoint(120, 30), QPoint(40, 90), QPoint(120, 90)})
        QVERIFY2(near(decoded.pixelColor(p), source.pixelColor(p), 8),
            qPrintable(decoded.pixelColor(p).name()));
}

void ImageFilesTest::jpegIsBaseline420WithQuality_data()
{
    QTest::addColumn<int>("quality");
    QTest::newRow("capture cycle") << 95;
    QTest::newRow("Save As") << 100;
    QTest::newRow("low") << 40;
}

void ImageFilesTest::jpegIsBaseline420WithQuality()
{
    QFETCH(int, quality);
    const QString path = m_folder + QStringLiteral("/picture.jpg");
    ImageFileWriter writer;
    // The first picture is 200x150 and the second 160x120, so size or tables left over in the
    // encoder would show in the facts read below.
    QVERIFY(writer.saveJpeg(gradient(), path, quality).ok());
    QVERIFY(writer.saveJpeg(quarters(), path, quality).ok()); // the encoder is reused
    const QString facts
        = identify(QStringLiteral("%wx%h %Q %[interlace] %[jpeg:sampling-factor]"), path);
    if (facts.isEmpty())
        QSKIP("ImageMagick's identify is not installed");
    // "None" means not progressive, and 2x2,1x1,1x1 means that brightness has twice the resolution
    // of both colour channels in each direction, which is 4:2:0. For quality 95 the whole text is
    // "160x120 95 None 2x2,1x1,1x1".
    QCOMPARE(facts, QStringLiteral("160x120 %1 None 2x2,1x1,1x1").arg(quality));
}

void ImageFilesTest::bmpIsExact24Bit_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("RGB32") << QImage::Format_RGB32;
    QTest::newRow("ARGB32") << QImage::Format_ARGB32;
    QTest::newRow("RGB888") << QImage::Format_RGB888;
    QTest::newRow("indexed") << QImage::Format_Indexed8;
}

void ImageFilesTest::bmpIsExact24Bit()
{
    QFETCH(QImage::Format, format);
    const QString path = m_folder + QStringLiteral("/picture.bmp");
    const QImage source = quarters(format);
    const FileWriteResult result = ImageFileWriter::saveBmp(source, path);
    QVERIFY2(result.ok(), qPrintable(result.error));

    const QByteArray bytes = readAll(path);
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    // The 14-byte file header is followed by the info header, whose bit count sits 14 bytes in,
    // hence 28. It is a little-endian 16-bit number, so its low byte comes first.
    QCOMPARE(int(bytes[28]), 24); // bits per pixel
    // Compared with the converted source, not with a fresh quarters(), so colours lost in making
    // the indexed picture are not blamed on the writer.
    QCOMPARE(QImage(path, "BMP").convertToFormat(QImage::Format_RGB32),
        source.convertToFormat(QImage::Format_RGB32));
}

void ImageFilesTest::gifHasAtMost256CloseColours()
{
    const QString path = m_folder + QStringLiteral("/picture.gif");
    const QImage source = gradient();
    const FileWriteResult result = ImageFileWriter::saveGif(source, path);
    QVERIFY2(result.ok(), qPrintable(result.error));

    const QImage decoded = QImage(path, "GIF").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(decoded.size(), source.size());
    QSet<QRgb> colours;
    qint64 error = 0;
    for (int y = 0; y < decoded.height(); ++y) {
        for (int x = 0; x < decoded.width(); ++x) {
            const QRgb a = decoded.pixel(x, y), b = source.pixel(x, y);
            colours.insert(a);
            error += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b))
                + qAbs(qBlue(a) - qBlue(b));
        }
    }
    QVERIFY(colours.size() <= 256);
    QVERIFY(colours.size() > 64); // a fitted palette, not a handful of colours
    // The sum covers 3 x 200 x 150 = 90,000 channel values, so a mean below 6 allows a total error
    // of just under 540,000. Single pixels may be further off, as dithering would make them.
    const double meanPerChannel = double(error) / (3.0 * decoded.width() * decoded.height());
    QVERIFY2(meanPerChannel < 6, qPrintable(QString::number(meanPerChannel)));
    const QString count = identify(QStringLiteral("%k"), path);
    if (!count.isEmpty())
        QVERIFY(count.toInt() <= 256);
}

// Four colours fit easily in a GIF palette, so here the decoded picture must equal the source
// exactly, with no tolerance for rounding or dithering.
void ImageFilesTest::gifKeepsFlatColoursExact()
{
    const QString path = m_folder + QStringLiteral("/picture.gif");
    QVERIFY(ImageFileWriter::saveGif(quarters(), path).ok());
    const QImage decoded = QImage(path, "GIF").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(decoded, quarters());
}

void ImageFilesTest::missingFolderFails_data()
{
    QTest::addColumn<QString>("format");
    for (const char *f : {"jpg", "bmp", "gif"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

void ImageFilesTest::missingFolderFails()
{
    QFETCH(QString, format);
    const QString path = m_folder + QStringLiteral("/missing/picture.") + format;
    const FileWriteResult result = saverFor(format)(quarters(), path);
    QVERIFY(!result.ok());
    // The message must name the file as well as the system's reason, so that a user can tell which
    // of several paths is wrong.
    QVERIFY2(result.error.contains(path), qPrintable(result.error));
    QVERIFY2(result.error.contains(QStringLiteral("No such file or directory")),
        qPrintable(result.error));
}

void ImageFilesTest::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("noPicture"); // else the disk "fills up" halfway through
    for (const char *f : {"jpg", "bmp", "gif"}) {
        QTest::addRow("%s, disk full", f) << QString::fromLatin1(f) << false;
        QTest::addRow("%s, no picture", f) << QString::fromLatin1(f) << true;
    }
}

void ImageFilesTest::failedWriteKeepsOldFile()
{
    QFETCH(QString, format);
    QFETCH(bool, noPicture);
    const QString path = m_folder + QStringLiteral("/picture.") + format;
    // A good file has to exist first; its bytes are the reference for "kept".
    QVERIFY(saverFor(format)(quarters(), path).ok());
    const QByteArray old = readAll(path);

    FileWriteResult result;
    if (noPicture) {
        result = saverFor(format)(QImage(), path);
    } else {
        // The limit ends with this block, before the checks below can write any test output. 256
        // bytes is far too little for the gradient: as BMP its pixels alone take 200 x 150 x 3 =
        // 90,000 bytes.
        const FileSizeLimit limit(256);
        result = saverFor(format)(gradient(), path);
    }
    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(path), qPrintable(result.error));
    QCOMPARE(readAll(path), old);
    // The old file must be the sole one in the folder, so a half-written temporary file fails the
    // test too.
    QCOMPARE(
        QDir(m_folder).entryList(QDir::Files), QStringList{QStringLiteral("picture.") + format});
}

void ImageFilesTest::replacingKeepsPermissions_data()
{
    QTest::addColumn<QString>("format");
    for (const char *f : {"jpg", "bmp", "gif"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

// A web server that could read the old picture can read the new one; a new picture gets
// the permissions any new file of the user gets.
void ImageFilesTest::replacingKeepsPermissions()
{
    QFETCH(QString, format);
    const QString path = m_folder + QStringLiteral("/picture.") + format;
    // Fixes the mask so that the result does not depend on the user's shell: with 022 a new file
    // may be read by others but not written by them.
    const mode_t mask = ::umask(022);
    QVERIFY(saverFor(format)(quarters(), path).ok());
    const auto created = QFile::permissions(path);
    // Mode 0604 differs from the 0644 a new file would get under this mask, so a replacement that
    // merely took the defaults would be noticed.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QVERIFY(saverFor(format)(gradient(), path).ok());
    const auto replaced = QFile::permissions(path);
    ::umask(mask);
    QVERIFY(created.testFlag(QFile::ReadOther) && !created.testFlag(QFile::WriteOther));
    // Qt also reports the current user's own rights as separate flags. They are masked out, or the
    // exact comparison would fail on them.
    const QFile::Permissions modeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
        | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(replaced & modeBits, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
}

// The published picture is rewritten every cycle by one writer: each write is whole at
// once, no temporary file stays behind, replaced files do not pile up open however fast
// the cycles come, and no file stays open once the writer is gone.
void ImageFilesTest::repeatedJpegLeavesOnlyTheNewest()
{
    const QString path = m_folder + QStringLiteral("/picture.jpg");
    // The listing itself holds a descriptor while it counts, so the number is meaningful only as a
    // difference between two calls.
    const auto openFiles = [] { return QDir(QStringLiteral("/proc/self/fd")).count(); };
    const uint openBefore = openFiles();
    uint mostOpen = openBefore;
    {
        // The block destroys the writer before the final count, which must be back at the starting
        // value.
        ImageFileWriter writer;
        for (int i = 0; i < 80; ++i) {
            QImage picture = quarters();
            // Each cycle gets its own colour, within range to the end: i = 79 gives red 237 and
            // blue 42. Reading red back shows that the newest picture is in place.
            picture.fill(QColor(i * 3, 100, 200 - i * 2));
            QVERIFY(writer.saveJpeg(picture, path, 95).ok());
            const QImage read(path);
            QVERIFY(qAbs(QColor(read.pixel(5, 5)).red() - i * 3) <= 3);
            mostOpen = std::max(mostOpen, openFiles());
        }
    }
    // The writer may hold some replaced files open for a while, but one descriptor left per cycle
    // would add 80 and exceed the allowance of 24.
    QVERIFY2(mostOpen <= openBefore + 24, qPrintable(QString::number(mostOpen - openBefore)));
    QCOMPARE(openFiles(), openBefore);
    QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList{QStringLiteral("picture.jpg")});
}

void ImageFilesTest::nulInTheNameIsRefused_data()
{
    QTest::addColumn<QString>("format");
    for (const char *f : {"jpg", "bmp", "gif"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

// The system would take the name up to the NUL and write a file of that name.
void ImageFilesTest::nulInTheNameIsRefused()
{
    QFETCH(QString, format);
    // The NUL stands in the middle, so a C string made from this path would end at "cam". The
    // empty listing below shows that no such file appeared.
    const QString path = m_folder + QStringLiteral("/cam") + QChar(u'\0') + u'.' + format;
    const FileWriteResult result = saverFor(format)(quarters(), path);
    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(QStringLiteral("NUL")), qPrintable(result.error));
    QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList());
    // The page writer has to refuse the same name; the listing is then checked again for this
    // second attempt.
    QVERIFY(!AtomicFile::writeIfChanged(path, "page").ok());
    QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList());
}

void ImageFilesTest::leftoversOfKilledWritesAreRemoved_data()
{
    QTest::addColumn<QString>("name"); // beside "picture.jpg"
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("removed");
    // A name qualifies as the picture's full name, a dot and exactly eight lower-case hex digits,
    // and the file must be old as well. Each later row breaks one of these conditions and must
    // survive.
    QTest::newRow("ours, stale") << "picture.jpg.0123abcd" << 3600 << true;
    QTest::newRow("ours, being written") << "picture.jpg.0123abcd" << 5 << false;
    QTest::newRow("user's backup") << "picture.jpg.bak" << 3600 << false;
    QTest::newRow("user's old copy") << "picture.jpg.old" << 3600 << false;
    QTest::newRow("eight letters") << "picture.jpg.backup12" << 3600 << false;
    QTest::newRow("capital hex") << "picture.jpg.0123ABCD" << 3600 << false;
    QTest::newRow("nine digits") << "picture.jpg.0123abcd0" << 3600 << false;
    QTest::newRow("more after it") << "picture.jpg.0123abcd.jpg" << 3600 << false;
    QTest::newRow("another file's") << "picture.jpeg.0123abcd" << 3600 << false;
    QTest::newRow("the picture itself") << "picture.jpg" << 3600 << false;
}

void ImageFilesTest::leftoversOfKilledWritesAreRemoved()
{
    QFETCH(QString, name);
    QFETCH(int, ageSeconds);
    QFETCH(bool, removed);
    QFile file(m_folder + u'/' + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("half a picture");
    file.flush(); // or the time set below would be the write's
    QVERIFY(file.setFileTime(
        QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    file.close();
    const QStringList gone
        = AtomicFile::removeStaleTemporaries(m_folder + QStringLiteral("/picture.jpg"));
    // The returned list and the disk are checked separately, so a file reported but not deleted,
    // or deleted but not reported, fails.
    QCOMPARE(gone.size(), removed ? 1 : 0);
    QCOMPARE(QFile::exists(file.fileName()), !removed);
}

void ImageFilesTest::builtInPictures_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::newRow("imgNoVideoSource") << BuiltInPictures::imgNoVideoSource();
    QTest::newRow("imgNoImageCaptured") << BuiltInPictures::imgNoImageCaptured();
}

void ImageFilesTest::builtInPictures()
{
    QFETCH(QImage, picture);
    QCOMPARE(picture.size(), QSize(160, 120));
    // Two opposite corners stand for the near-white background.
    QCOMPARE(picture.pixelColor(0, 0), QColor(253, 253, 253));
    QCOMPARE(picture.pixelColor(159, 119), QColor(253, 253, 253));
    int lettering = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // The comparison adds 1 for each strongly red pixel. More than 200 of the 19,200 must
            // qualify, which tells lettering from a blank picture without fixing its shape.
            lettering += c.red() > 100 && c.green() < 40 && c.blue() < 40;
        }
    }
    QVERIFY2(lettering > 200, "no dark red lettering");
}
