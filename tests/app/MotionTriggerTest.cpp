/*
 * Plays scripted camera scenes to the window and checks when motion makes it take a picture, what
 * the settings dialog shows meanwhile, and how the mask is painted. VideoEnvironment gets the
 * scene before WindowFixture opens the camera, and a clock started just before the window lets a
 * test relate what it sees to the seconds of the scene. The helper withDialog works the modal
 * dialog from inside, and TimedLog gathers status lines as they come. The mask editor is also
 * tested alone, with mouse events sent straight to it.
 */
#include "MotionTriggerTest.h"
#include "WindowFixture.h"

#include "MotionDialog.h"
#include "MotionMaskEditor.h"
#include "MotionMeter.h"
#include "motion/MotionSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QSlider>
#include <QTimer>

#include <functional>

namespace {

// Opens the dialog from the menu and hands it to `drive` once it shows; returns when the
// dialog has closed.
void withDialog(WindowFixture &f, const std::function<void(MotionDialog &)> &drive)
{
    // Stays false when no dialog came up. A QVERIFY inside the lambda leaves the lambda alone, so
    // this flag carries that failure out to the helper.
    bool driven = false;
    // Queued before the trigger, which does not return while the dialog is open; the dialog's own
    // event loop runs the lambda.
    QTimer::singleShot(0, f.window.get(), [&] {
        auto *dialog = qobject_cast<MotionDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        driven = true;
        drive(*dialog);
        // Closes the dialog when drive left it open, for instance after a failed check, since
        // trigger() would otherwise not return.
        if (dialog->isVisible())
            dialog->reject();
    });
    f.find<QAction>("mnuMotion")->trigger();
    QVERIFY(driven);
}

void turnOn(WindowFixture &f)
{
    withDialog(f, [](MotionDialog &dialog) {
        dialog.findChild<QCheckBox *>("chkMotionEnabled")->setChecked(true);
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QVERIFY(f.window->motionSettings().enabled);
}

// Every status line as it came, with the seconds since `clock` started.
struct TimedLog
{
    QList<std::pair<double, QString>> lines;

    void follow(const WindowFixture &f, const QElapsedTimer &clock, double untilSeconds)
    {
        // Lines already in the log are passed over, so what the start and the dialog wrote before
        // this call does not count.
        int seen = f.window->statusLog().rowCount();
        while (clock.elapsed() < untilSeconds * 1000) {
            QTest::qWait(20);
            const int now = f.window->statusLog().rowCount();
            // With 5 rows seen and 8 now, rows 2, 1 and 0 are new; taking them downwards puts the
            // oldest first, so the collected lines run forwards in time.
            for (int row = now - seen - 1; row >= 0; --row) // newest first
                lines.append({clock.elapsed() / 1000.0, f.window->statusLog().line(row)});
            seen = now;
        }
    }
    QStringList texts() const
    {
        QStringList out;
        for (const auto &line : lines)
            out << line.second;
        return out;
    }
};

// Needs at least one point. Between two points a single move is sent, however far apart they are,
// so the widget itself has to fill the way between. The events are handled before the function
// returns.
void drag(QWidget *widget, const QList<QPoint> &points, Qt::MouseButton button = Qt::LeftButton)
{
    const auto send
        = [widget](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
              QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
              QApplication::sendEvent(widget, &event);
          };
    send(QEvent::MouseButtonPress, points.first(), button, button);
    for (const QPoint &point : points.mid(1))
        send(QEvent::MouseMove, point, Qt::NoButton, button);
    send(QEvent::MouseButtonRelease, points.last(), button, Qt::NoButton);
}

} // namespace

// The scene's seconds count from the camera's first opening, during the window's start.
void MotionTriggerTest::objectSceneCapturesWhileItCrosses()
{
    VideoEnvironment video("test:still,light=1-4,object=6-8");
    QElapsedTimer clock;
    clock.start();
    WindowFixture f;
    turnOn(f);
    TimedLog log;
    log.follow(f, clock, 10);

    QStringList said = log.texts();
    QCOMPARE(said.count("Motion detected"), 1); // the crossing is shorter than the gap
    for (const auto &[seconds, line] : log.lines) {
        // The object is there from second 6 to 8; one second more allows for the start and for
        // detection. A report during the light change at 1 to 4 would fall outside.
        if (line == "Motion detected")
            QVERIFY2(seconds >= 6 && seconds <= 9, qPrintable(QString::number(seconds)));
    }
    const qsizetype detected = said.indexOf("Motion detected");
    QCOMPARE(said.mid(detected + 1, 3),
        QStringList(
            {"Image captured", "Image saved to file.", "Single image HTML file saved locally"}));
    QCOMPARE(said.count("Image captured"), 1);
    QCOMPARE(f.window->state().ImageCount, 1);
    QVERIFY(QFile::exists(f.folder.filePath("vuestrellite.jpg")));
}

void MotionTriggerTest::lightSceneCapturesNothing()
{
    // The light change comes alone and is followed for four seconds after its end, so a late
    // reaction would be seen as well.
    VideoEnvironment video("test:still,light=1-4");
    QElapsedTimer clock;
    clock.start();
    WindowFixture f;
    turnOn(f);
    TimedLog log;
    log.follow(f, clock, 8);
    QCOMPARE(log.texts().count("Motion detected"), 0);
    QCOMPARE(log.texts().count("Image captured"), 0);
    QCOMPARE(f.window->state().ImageCount, 0);
}

// The meter rises over its line while the object crosses; once the band it crosses is
// masked by dragging over the still, it falls back under it. OK keeps all of it.
void MotionTriggerTest::dialogMeterFollowsTheSceneAndTheMask()
{
    VideoEnvironment video("test:still,object=1.5-5.5");
    QElapsedTimer clock;
    clock.start();
    WindowFixture f;
    MotionMask painted;
    withDialog(f, [&](MotionDialog &dialog) {
        auto *meter = dialog.findChild<MotionMeter *>("Meter");
        auto *editor = dialog.findChild<MotionMaskEditor *>("MaskEditor");
        auto *slider = dialog.findChild<QSlider *>("sldSensitivity");
        QVERIFY(QTest::qWaitFor([&] { return !editor->still().isNull(); }, 2000));
        QCOMPARE(editor->still().size(), QSize(160, 120));
        slider->setValue(80);
        // The expected line is computed by MotionSettings and not written as a number, so the
        // check is about the slider reaching the meter.
        MotionSettings at80;
        at80.sensitivity = 80;
        QCOMPARE(meter->threshold(), at80.thresholdShare());

        double quiet = 1;
        while (clock.elapsed() < 1400) {
            QTest::qWait(20);
            quiet = std::min(quiet, meter->level());
        }
        QVERIFY2(meter->level() < meter->threshold(), qPrintable(QString::number(meter->level())));
        QVERIFY(QTest::qWaitFor([&] { return meter->level() >= meter->threshold(); }, 2500));

        // The object (a quarter of the height, in the middle) crosses rows 22 to 37.
        for (int row = 18; row <= 42; row += 2) {
            // A stroke covers its row and the ones above and below, so strokes at rows 18, 20 and
            // so on to 42 overlap and mask rows 17 to 43, a margin around the object's 22 to 37.
            drag(editor,
                {editor->cellCentre(0, row), editor->cellCentre(40, row),
                    editor->cellCentre(79, row)});
        }
        painted = editor->mask();
        for (int row = 17; row <= 43; ++row) {
            for (int column = 0; column < GreyGrid::columns; ++column)
                QVERIFY2(painted.isMasked(column, row),
                    qPrintable(QString("%1,%2").arg(column).arg(row)));
        }
        QVERIFY(!painted.isMasked(40, 5));
        QTest::qWait(300); // frames of the crossing, now under the mask
        double loudest = 0;
        for (int i = 0; i < 30; ++i) {
            QTest::qWait(20);
            loudest = std::max(loudest, meter->level());
        }
        // Once the object has left, a low meter would prove nothing about the mask, so the samples
        // must end before 5.5 s.
        QVERIFY2(clock.elapsed() < 5500, "the object was gone before the check ended");
        QVERIFY2(loudest < meter->threshold(), qPrintable(QString::number(loudest)));
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QVERIFY(f.window->motionSettings().mask == painted);
    QCOMPARE(f.window->motionSettings().sensitivity, 80);
    QSettings file(StoredSettings::path(), QSettings::IniFormat);
    QCOMPARE(file.value("Motion/Mask").toString(), painted.toText());
    QCOMPARE(file.value("Motion/Sensitivity").toString(), QString("80"));
}

void MotionTriggerTest::cancelKeepsTheSettings()
{
    VideoEnvironment video("test:still");
    WindowFixture f;
    const MotionSettings before = f.window->motionSettings();
    withDialog(f, [](MotionDialog &dialog) {
        dialog.findChild<QCheckBox *>("chkMotionEnabled")->setChecked(true);
        dialog.findChild<QSlider *>("sldSensitivity")->setValue(5);
        dialog.findChild<QPushButton *>("cmdTakeStill")->click();
        dialog.reject();
    });
    QVERIFY(f.window->motionSettings() == before);
    // The key must be missing, not merely false: a cancelled dialog must not store it at all.
    QVERIFY(!QSettings(StoredSettings::path(), QSettings::IniFormat).contains("Motion/Enabled"));
}

// One quick stroke across with the left button masks a band three cells high with no gap;
// the right button takes a band out of it again.
void MotionTriggerTest::maskEditorPaintsAndErasesWithoutGaps()
{
    MotionMaskEditor editor;
    editor.resize(320, 240);
    drag(&editor, {editor.cellCentre(0, 10), editor.cellCentre(79, 10)});
    QCOMPARE(editor.mask().maskedCount(), 3 * GreyGrid::columns);
    drag(&editor, {editor.cellCentre(40, 0), editor.cellCentre(40, 59)}, Qt::RightButton);
    // The upright stroke clears columns 39 to 41, and 3 times 3 of those cells lie in the band of
    // rows 9 to 11.
    QCOMPARE(editor.mask().maskedCount(), 3 * (GreyGrid::columns - 3));
    for (int column : {0, 38, 42, 79})
        QVERIFY(editor.mask().isMasked(column, 9) && editor.mask().isMasked(column, 11));
    for (int column : {39, 40, 41})
        QVERIFY(!editor.mask().isMasked(column, 10));
    QVERIFY(!editor.mask().isMasked(10, 12));
}
