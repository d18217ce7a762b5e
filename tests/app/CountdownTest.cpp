/*
 * Drives the window's countdown tick by tick and checks the time shown, the log, the buttons and
 * the captures it starts. CountdownWindow opens the window with a chosen interval and gathers its
 * controls and a spy on cycleStarted. Its ticks() calls the timer's handler directly, so no test
 * waits for real seconds, while running() and stopped() compare the real timer with what the
 * controls show.
 */
#include "CountdownTest.h"
#include "WindowFixture.h"

#include "Sounds.h"
#include "ToggleCheckBox.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

struct CountdownWindow : WindowFixture
{
    // These initialisers run after the WindowFixture constructor, so the window already exists
    // when its controls are looked up.
    QComboBox *interval = find<QComboBox>("cmbInterval");
    QLineEdit *time = find<QLineEdit>("txtTime");
    QPushButton *start = find<QPushButton>("cmdStart");
    QSignalSpy cycles{window.get(), &frmMain::cycleStarted};

    explicit CountdownWindow(int intervalIndex, QMap<QString, QString> stored = Offline)
        : WindowFixture(true, stored)
    {
        // A negative index leaves the interval that the stored settings gave.
        if (intervalIndex >= 0)
            interval->setCurrentIndex(intervalIndex);
    }
    // Returns the text after each tick, so a tick that captures contributes the reloaded time, not
    // the zero it reached.
    QStringList ticks(int n)
    {
        QStringList shown;
        for (int i = 0; i < n; ++i) {
            window->Timer1_Timer();
            shown << time->text();
        }
        return shown;
    }
    // All three signs must agree. A half-switched window is neither running nor stopped, so
    // negating one check does not replace the other.
    bool running() const
    {
        return window->Timer1().isActive() && start->text() == "Stop" && !time->isEnabled();
    }
    bool stopped() const
    {
        return !window->Timer1().isActive() && start->text() == "Start" && time->isEnabled();
    }
};

const QString Warning = QStringLiteral("Image transfer in 5 seconds ...");

} // namespace

void CountdownTest::fiveSecondIntervalNeverWarns()
{
    CountdownWindow c(0);
    QCOMPARE(c.time->text(), QString("00:05"));
    c.start->click();
    QVERIFY(c.running());
    QCOMPARE(c.log().first(), QString("Countdown started ..."));
    // The first tick already leaves 4 seconds, so the count never ticks down to 5, where the
    // warning is due; the fifth reaches 0, captures and reloads.
    QCOMPARE(c.ticks(5), QStringList({"00:04", "00:03", "00:02", "00:01", "00:05"}));
    QCOMPARE(c.cycles.count(), 1);
    QVERIFY(!c.log().contains(Warning));
}

// The warning sound follows Silent: only the off state plays it; grey counts as silent here.
void CountdownTest::tenSecondIntervalWarnsThenCaptures_data()
{
    QTest::addColumn<int>("silent");
    QTest::addColumn<QStringList>("sounds"); // played with the warning
    QTest::newRow("sound") << 0 << QStringList{"smile.wav"};
    QTest::newRow("silent") << 1 << QStringList();
    QTest::newRow("silent grey") << 2 << QStringList();
}

void CountdownTest::tenSecondIntervalWarnsThenCaptures()
{
    QFETCH(int, silent);
    QFETCH(QStringList, sounds);
    CountdownWindow c(1);
    c.find<ToggleCheckBox>("chkSilent")->setValue(silent);
    QFile smile(c.folder.filePath("smile.wav")); // there, so a sound would play, not beep
    QVERIFY(smile.open(QIODevice::WriteOnly));
    auto *player = c.window->findChild<Sounds *>("sounds");
    QSignalSpy played(player, &Sounds::played);
    QSignalSpy beeped(player, &Sounds::beeped);
    c.start->click();
    // Four ticks leave 6 seconds, one short of the warning; the fifth reaches 5 and gives it, the
    // tenth captures.
    c.ticks(4);
    QVERIFY(!c.log().contains(Warning));
    c.ticks(1);
    QCOMPARE(c.log().first(), Warning);
    QStringList heard;
    for (const QList<QVariant> &arguments : played)
        heard << arguments.first().toString();
    QCOMPARE(heard, sounds);
    QCOMPARE(beeped.count(), 0);
    QCOMPARE(c.cycles.count(), 0);
    c.ticks(4);
    QCOMPARE(c.cycles.count(), 0);
    QCOMPARE(c.ticks(1), QStringList({"00:10"}));
    QCOMPARE(c.cycles.count(), 1);
    QCOMPARE(c.log().count(Warning), 1);
}

void CountdownTest::singleShot_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("stops");
    QTest::newRow("off") << 0 << false;
    QTest::newRow("on") << 1 << true;
    QTest::newRow("grey keeps counting") << 2 << false;
}

void CountdownTest::singleShot()
{
    QFETCH(int, state);
    QFETCH(bool, stops);
    CountdownWindow c(0);
    c.find<ToggleCheckBox>("chkSingleShot")->setValue(state);
    c.start->click();
    c.ticks(5);
    QCOMPARE(c.cycles.count(), 1);
    // The time is reloaded after the capture even when the single shot stops the countdown.
    QCOMPARE(c.time->text(), QString("00:05"));
    QCOMPARE(c.stopped(), stops);
    QCOMPARE(c.running(), !stops);
    QCOMPARE(c.log().first() == "Transfers stopped.", stops);
    QVERIFY(!c.log().contains("Countdown stopped.")); // the single shot stops in its own words
}

void CountdownTest::stopAndStartResumes()
{
    CountdownWindow c(1);
    c.start->click();
    QCOMPARE(c.ticks(3).last(), QString("00:07"));
    c.start->click();
    QVERIFY(c.stopped());
    QCOMPARE(c.log().first(), QString("Countdown stopped."));
    c.start->click();
    // Stopping kept the 7 seconds left; a reload would have shown 00:09 here.
    QCOMPARE(c.ticks(1), QStringList({"00:06"}));
}

void CountdownTest::resetReloadsAndStops()
{
    CountdownWindow c(2);
    c.start->click();
    c.ticks(7);
    // 23 seconds are left at this point, so 00:30 can only come from a reload.
    c.find<QPushButton>("cmdReset")->click();
    QVERIFY(c.stopped());
    QCOMPARE(c.time->text(), QString("00:30"));
    QCOMPARE(c.window->state().SecondsLeft, 30);
    QCOMPARE(c.log().first(), QString("Countdown stopped."));
    c.find<QPushButton>("cmdReset")->click(); // stopped stays stopped, and says so again
    QVERIFY(c.stopped());
    QCOMPARE(c.log().mid(0, 2), QStringList({"Countdown stopped.", "Countdown stopped."}));
}

void CountdownTest::choosingAnIntervalStopsTheCountdown()
{
    CountdownWindow c(0);
    c.start->click();
    c.ticks(2);
    c.interval->setCurrentIndex(7);
    QVERIFY(c.stopped());
    // Minutes are not carried into hours: 3600 seconds show as 60:00.
    QCOMPARE(c.time->text(), QString("60:00"));
    QCOMPARE(c.window->state().Interval, 3600);
    QCOMPARE(c.window->state().SecondsLeft, 3600);
    QCOMPARE(c.log().first(), QString("Countdown stopped."));
}

// A stored length of 0 with no interval entry chosen: every tick captures.
void CountdownTest::zeroIntervalCapturesOnEveryTick()
{
    // Both indexes are -1 so that no entry is chosen and replaces the stored 0. This map stands in
    // place of the default one, so it has to turn FTP off itself.
    CountdownWindow c(-1, {{"Interval", "0"}, {"IntervalIndex", "-1"}, {"EnableFTP", "0"}});
    QCOMPARE(c.window->state().Interval, 0);
    QCOMPARE(c.time->text(), QString("00:00"));
    QStringList shownDuringCycle;
    QObject::connect(
        c.window.get(), &frmMain::cycleStarted, [&] { shownDuringCycle << c.time->text(); });
    c.start->click();
    QCOMPARE(c.ticks(3), QStringList({"00:00", "00:00", "00:00"}));
    // The count goes from 0 to -1 before the capture starts and is reloaded only afterwards, so
    // whatever reads the time as the cycle starts sees 00:-01.
    QCOMPARE(shownDuringCycle, QStringList({"00:-01", "00:-01", "00:-01"}));
}

void CountdownTest::captionShowsTimeLeftWhileMinimised()
{
    CountdownWindow c(3);
    c.start->click();
    c.window->setWindowState(Qt::WindowMinimized);
    c.ticks(1);
    QCOMPARE(c.window->windowTitle(), QString("00:59"));
    c.window->setWindowState(Qt::WindowNoState);
    c.ticks(1);
    QCOMPARE(c.window->windowTitle(), QString("Vuestrel-Divo"));
}

void CountdownTest::captureClickPausesTheCountdown()
{
    CountdownWindow c(1);
    c.start->click();
    c.ticks(3);
    // Starts as true so that the check below fails if the signal never comes.
    bool timerDuringCycle = true;
    QObject::connect(c.window.get(), &frmMain::cycleStarted,
        [&] { timerDuringCycle = c.window->Timer1().isActive(); });
    c.find<QPushButton>("cmdSend")->click();
    QCOMPARE(c.cycles.count(), 1);
    QVERIFY(!timerDuringCycle);
    QVERIFY(c.running());
    // Three ticks left 7 seconds and the manual capture kept them; a reload would give 00:09.
    QCOMPARE(c.ticks(1), QStringList({"00:06"})); // not reloaded
}
