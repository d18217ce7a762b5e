/*
 * Checks both directions of CountdownText: seconds to minutes:seconds text, and typed text back to
 * seconds. The rows pin the odd cases too, such as negative values, fractions, junk and overflow.
 */
#include "ScheduleTest.h"

#include "schedule/CountdownText.h"

#include <QCoreApplication>
#include <QTest>

using namespace CountdownText;

void ScheduleTest::showMinutes_data()
{
    QTest::addColumn<qint32>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("5") << 5 << "00:05";
    QTest::newRow("59") << 59 << "00:59";
    QTest::newRow("90") << 90 << "01:30";
    QTest::newRow("3600") << 3600 << "60:00";
    QTest::newRow("6000 grows past two digits") << 6000 << "100:00";
    QTest::newRow("0") << 0 << "00:00";
    // Division truncates toward zero: -1 / 60 is 0 and the remainder is -1, so the sign shows in
    // the seconds.
    QTest::newRow("-1 keeps its sign per part") << -1 << "00:-01";
    QTest::newRow("-61") << -61 << "-01:-01";
    // -2147483648 is -35791394 * 60 - 8, so the value must not be negated on the way.
    QTest::newRow("int min") << std::numeric_limits<qint32>::min() << "-35791394:-08";
}

void ScheduleTest::showMinutes()
{
    QFETCH(qint32, seconds);
    QFETCH(QString, text);
    QCOMPARE(ShowMinutes(seconds), text);
}

void ScheduleTest::convertMinutesToSeconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    QTest::newRow("0:05") << "0:05" << 5;
    QTest::newRow("60:00") << "60:00" << 3600;
    QTest::newRow("1:30") << "1:30" << 90;
    // The part after the colon is a plain number: 60 + 2, not 1:20.
    QTest::newRow("1:2") << "1:2" << 62;
    QTest::newRow("bare seconds") << "90" << 90;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("blanks inside numbers") << " 1 0 : 0 5" << 605;
    QTest::newRow("decimal point in any locale") << "0:1.5" << 2; // 1.5 -> 2 (even)
    QTest::newRow("half to even down") << "0:2.5" << 2; // 2.5 -> 2
    QTest::newRow("half minute") << "0.5:0" << 30;
    // Each part is read up to its first bad character: 2 * 60 + 10.
    QTest::newRow("stops at junk") << "2x:10y" << 130;
    QTest::newRow("no leading number") << "ab:cd" << 0;
    QTest::newRow("negative") << "-1:00" << -60;
    QTest::newRow("exponent") << "1e1" << 10;
    // 999 * 60 is 59940, above the 16-bit maximum.
    QTest::newRow("too large clamps") << "999:00" << 32767;
}

void ScheduleTest::convertMinutesToSeconds()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QCOMPARE(int(ConvertMinutesToSeconds(text)), seconds);
}

void ScheduleTest::everyIntervalEntryConverts()
{
    // Paired by index with the list below, so both must keep the same length and order.
    const QStringList entries{"0:05", "0:10", "0:30", "1:00", "2:00", "5:00", "10:00", "60:00"};
    const QList<int> seconds{5, 10, 30, 60, 120, 300, 600, 3600};
    for (int i = 0; i < entries.size(); ++i)
        QCOMPARE(int(ConvertMinutesToSeconds(entries[i])), seconds[i]);
}
