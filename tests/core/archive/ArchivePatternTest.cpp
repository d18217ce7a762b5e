/*
 * Checks how archive paths are made and recognised again. expand() turns a pattern and a moment
 * into a relative path or an error, numbered() tells pictures of the same second apart, and
 * matches() decides whether a path could have come from the pattern. The three must agree: a path
 * that the first two make but matches() refuses would never be removed by retention.
 */
#include "ArchivePatternTest.h"

#include "archive/ArchivePattern.h"

#include <QTest>

namespace {
// Month, day, hour, minute and second have one digit each, so a missing leading zero would show.
const QDateTime Moment(QDate(2026, 3, 7), QTime(9, 4, 5));
}

void ArchivePatternTest::expands_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("path"); // empty: refused
    QTest::newRow("default") << "%Y/%m/%d/%H%M%S.jpg"
                             << "2026/03/07/090405.jpg";
    // 7 March is day 31 + 28 + 7 = 66 of 2026, written with three digits.
    QTest::newRow("flat, day of year") << "cam-%Y%j-%H%M.jpg"
                                       << "cam-2026066-0904.jpg";
    QTest::newRow("doubled and dotted slashes are tidied") << "%Y//./%m/x.jpg"
                                                           << "2026/03/x.jpg";
    QTest::newRow("absolute") << "/etc/%Y.jpg"
                              << "";
    // The first ".." only cancels the year; the second would leave the archive folder.
    QTest::newRow("climbs out") << "%Y/../../%H.jpg"
                                << "";
    QTest::newRow("climbs out at once") << "../x.jpg"
                                        << "";
    QTest::newRow("hidden file, where the index lives") << ".vuestrel-archive-index"
                                                        << "";
    QTest::newRow("folder only") << "%Y/"
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
}

void ArchivePatternTest::expands()
{
    QFETCH(QString, pattern);
    QFETCH(QString, path);
    const ArchivePattern::Expanded out = ArchivePattern(pattern).expand(Moment);
    QCOMPARE(out.path, path);
    // Exactly one of path and error is filled.
    QCOMPARE(out.error.isEmpty(), !path.isEmpty());
    if (!path.isEmpty())
        QVERIFY(ArchivePattern(pattern).matches(out.path));
}

void ArchivePatternTest::numbered_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    // n is the number added to the name, and 0 adds none.
    QTest::newRow("first keeps its name")
        << "2026/03/07/090405.jpg" << 0 << "2026/03/07/090405.jpg";
    QTest::newRow("second") << "2026/03/07/090405.jpg" << 1 << "2026/03/07/090405-1.jpg";
    QTest::newRow("twelfth") << "a.b/090405.jpg" << 12 << "a.b/090405-12.jpg";
    // The dot belongs to the folder, so it must not be taken for the start of a suffix; the number
    // goes at the very end.
    QTest::newRow("no suffix, dotted folder") << "a.b/090405" << 2 << "a.b/090405-2";
}

void ArchivePatternTest::numbered()
{
    QFETCH(QString, path);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(ArchivePattern::numbered(path, n), expected);
    // A numbered name has to match although the pattern itself has no place for "-3".
    QVERIFY(ArchivePattern("%Y/%m/%d/%H%M%S.jpg").matches("2026/03/07/090405-3.jpg"));
}

void ArchivePatternTest::recognisesOwnFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("ours");
    QTest::newRow("a picture") << "2026/03/07/090405.jpg" << true;
    QTest::newRow("same second") << "2026/03/07/090405-2.jpg" << true;
    QTest::newRow("the twelfth of one second") << "2026/03/07/090405-11.jpg" << true;
    QTest::newRow("the user's own photo") << "2026/03/07/holiday.jpg" << false;
    QTest::newRow("another kind of file") << "2026/03/07/090405.png" << false;
    // The number of folders has to agree, even where the file name alone would fit.
    QTest::newRow("a folder too deep") << "2026/03/07/x/090405.jpg" << false;
    QTest::newRow("a copy under way") << "2026/03/07/.090405.jpg.123.part" << false;
}

// Retention removes only what the pattern could have made: a photo of the user's own that
// sits in the archive folder stays.
void ArchivePatternTest::recognisesOwnFiles()
{
    QFETCH(QString, path);
    QFETCH(bool, ours);
    QCOMPARE(ArchivePattern("%Y/%m/%d/%H%M%S.jpg").matches(path), ours);
}
