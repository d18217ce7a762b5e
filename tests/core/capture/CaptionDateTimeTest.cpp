/*
 * Checks the text made from a date, a locale and a pattern, and the complaint returned for a
 * pattern that is of no use. Both tests are driven by tables and work from a fixed moment or
 * locale, so neither the clock nor the machine's locale takes part. The tables belong together: a
 * pattern that gives no text falls back to the locale's form in text(), and problem() is what
 * reports it.
 */
#include "CaptionDateTimeTest.h"

#include "capture/CaptionDateTime.h"
#include "settings/DesignedControls.h"

#include <QTest>

namespace {

// The hour has one digit so that the rows can tell h (9) from HH (09).
const QDateTime Moment(QDate(2005, 12, 14), QTime(9, 46, 5));
const QLocale English(QLocale::English, QLocale::UnitedStates);

} // namespace

void CaptionDateTimeTest::text_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    const QLocale german(QLocale::German, QLocale::Germany);
    const QString localeForm = QStringLiteral("12/14/2005 9:46:05 AM");
    QTest::newRow("no pattern: the locale's form") << "" << English << localeForm;
    QTest::newRow("ISO") << "yyyy-MM-dd HH:mm:ss" << English << "2005-12-14 09:46:05";
    QTest::newRow("names in the locale's language")
        << "dddd, d. MMMM yyyy, HH:mm 'Uhr'" << german << "Mittwoch, 14. Dezember 2005, 09:46 Uhr";
    QTest::newRow("12-hour clock") << "h:mm ap" << English << "9:46 am";
    QTest::newRow("gives no text: the locale's form") << "'" << English << localeForm;
    QTest::newRow("gives blanks: the locale's form") << "   " << English << localeForm;
    QTest::newRow("no field: as written") << "'Garden'" << English << "Garden";
    // The pattern has 36,000 characters and its text would have 72,000, since each MMMM becomes
    // the eight letters of December. The cut applies to the finished text.
    QTest::newRow("longer than a title: cut there")
        << QStringLiteral("MMMM").repeated(9000) << English
        << QStringLiteral("December").repeated(9000).left(DesignedControls::textBoxMaxLength);
}

void CaptionDateTimeTest::text()
{
    QFETCH(QString, pattern);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    QCOMPARE(CaptionDateTime::text(Moment, locale, pattern), expected);
}

void CaptionDateTimeTest::problem_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("reason"); // a word of it; empty: no problem
    QTest::newRow("the locale's form") << ""
                                       << "";
    QTest::newRow("ISO") << "yyyy-MM-dd HH:mm:ss"
                         << "";
    QTest::newRow("the half of the day alone") << "AP"
                                               << "";
    QTest::newRow("seconds alone") << "ss"
                                   << "";
    QTest::newRow("empty quotes") << "'"
                                  << "no text";
    QTest::newRow("blanks") << "  "
                            << "no text";
    // text() accepts this pattern and gives Garden; it is still reported, because that text would
    // be the same at any time.
    QTest::newRow("quoted text only") << "'Garden'"
                                      << "no date or time";
    QTest::newRow("unbalanced quote") << "'yyyy"
                                      << "no date or time";
}

void CaptionDateTimeTest::problem()
{
    QFETCH(QString, pattern);
    QFETCH(QString, reason);
    const std::optional<QString> problem = CaptionDateTime::problem(pattern, English);
    // Needed beside the check of the wording: contains() is true for an empty reason, so a
    // complaint about a good pattern would pass there.
    QCOMPARE(problem.has_value(), !reason.isEmpty());
    if (problem)
        QVERIFY2(problem->contains(reason), qPrintable(*problem));
}
