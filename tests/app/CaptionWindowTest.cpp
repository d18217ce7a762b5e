#include "CaptionWindowTest.h"
#include "WindowFixture.h"

#include "CaptionDialog.h"
#include "ColorSwatch.h"
#include "ImageView.h"
#include "capture/CaptionDateTime.h"
#include "capture/CaptionSettings.h"
#include "capture/CaptureCycle.h"
#include "capture/StoredCaptureSettings.h"
#include "settings/SettingsTable.h"
#include "video/BuiltInPictures.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <functional>

namespace {

// Opens the dialog from the menu, lets `drive` work it, and presses OK or Cancel.
void withDialog(WindowFixture &f, bool accept, const std::function<void(CaptionDialog &)> &drive)
{
    bool driven = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<CaptionDialog *>(QApplication::activeModalWidget());
        if (!dialog || driven)
            return;
        driven = true;
        drive(*dialog);
        accept ? dialog->accept() : dialog->reject();
    });
    poll.start(10);
    f.find<QAction>("mnuCaption")->trigger();
    QVERIFY(driven);
}

template<typename T> T *in(CaptionDialog &dialog, const char *name)
{
    T *child = dialog.findChild<T *>(QLatin1String(name));
    Q_ASSERT_X(child, "CaptionDialog", name);
    return child;
}

// Clicks the swatch and picks the colour in the chooser that opens.
void chooseColour(ColorSwatch *swatch, const QColor &colour)
{
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget())) {
            dialog->setCurrentColor(colour);
            dialog->accept();
        }
    });
    answer.start(10);
    QTest::mouseClick(swatch, Qt::LeftButton);
}

CaptionExtras chosen()
{
    CaptionExtras e;
    e.edge = CaptionExtras::TextEdge::Shadow;
    e.edgeColor = QColor(0, 0, 255);
    e.bandOpacity = 40;
    e.dateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm");
    e.secondLine = QStringLiteral("Harbour, 12 °C");
    return e;
}

// The no-video picture as the stored settings draw it at the fixture's moment.
QImage expectedPicture(const QString &stamp)
{
    return CaptureCycle::compose(
        BuiltInPictures::imgNoVideoSource(), StoredCaptureSettings::read(), stamp)
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

void CaptionWindowTest::init()
{
    StoredSettings::reset();
}

// The entry comes last in Options. The dialog shows the defaults and today's date in the
// locale's form, says when a pattern shows no date, previews a good one, and OK stores the
// group and takes a new picture with it (Auto-Refresh is on); Cancel changes nothing.
void CaptionWindowTest::dialogStoresWhatItShows()
{
    WindowFixture f(true, {{"EnableFTP", "0"}, {"TestMode", "1"}});
    const QList<QAction *> actions = f.find<QMenu>("mnuOptions")->actions();
    QCOMPARE(actions.last()->objectName(), QStringLiteral("mnuCaption"));
    QCOMPARE(actions.last()->text(), QStringLiteral("Caption ..."));
    QSignalSpy cycles(f.window.get(), &frmMain::cycleStarted);

    withDialog(f, true, [&f](CaptionDialog &d) {
        QCOMPARE(in<QComboBox>(d, "cmbCaptionEdge")->currentText(), QStringLiteral("Off"));
        QVERIFY(!in<ColorSwatch>(d, "lblOutlineColor")->isEnabled());
        QCOMPARE(in<ColorSwatch>(d, "lblOutlineColor")->color(), QColor(Qt::black));
        QCOMPARE(in<QSpinBox>(d, "spnBandOpacity")->value(), 100);
        QCOMPARE(in<QLabel>(d, "lblDateTimePreview")->text(),
            CaptionDateTime::text(f.now, QLocale::system(), {}));
        QVERIFY(in<QLabel>(d, "lblDateTimeProblem")->isHidden());
        QSet<QWidget *> buddies; // every label takes the keyboard to its control
        for (const QLabel *label : d.findChildren<QLabel *>()) {
            if (label->buddy())
                buddies << label->buddy();
        }
        for (const char *name : {"cmbCaptionEdge", "lblOutlineColor", "spnBandOpacity",
                 "txtDateTimeFormat", "txtSecondLine"})
            QVERIFY2(buddies.contains(in<QWidget>(d, name)), name);

        in<QComboBox>(d, "cmbCaptionEdge")->setCurrentIndex(2);
        QVERIFY(in<ColorSwatch>(d, "lblOutlineColor")->isEnabled());
        chooseColour(in<ColorSwatch>(d, "lblOutlineColor"), QColor(0, 0, 255));
        in<QSlider>(d, "sldBandOpacity")->setValue(40);
        QCOMPARE(in<QSpinBox>(d, "spnBandOpacity")->value(), 40);
        auto *pattern = in<QLineEdit>(d, "txtDateTimeFormat");
        pattern->setText("'Garden'");
        QVERIFY(!in<QLabel>(d, "lblDateTimeProblem")->isHidden());
        QVERIFY(in<QLabel>(d, "lblDateTimeProblem")->text().contains("no date or time"));
        pattern->setText("yyyy-MM-dd HH:mm");
        QCOMPARE(in<QLabel>(d, "lblDateTimePreview")->text(), QStringLiteral("2026-12-16 10:15"));
        QVERIFY(in<QLabel>(d, "lblDateTimeProblem")->isHidden());
        in<QLineEdit>(d, "txtSecondLine")->setText("Harbour, 12 °C");
    });
    QCOMPARE(CaptionSettings::read(), chosen());
    QCOMPARE(QSettings(StoredSettings::path(), QSettings::IniFormat).value("Caption/OutlineColor"),
        QVariant("16711680"));
    QTRY_COMPARE(cycles.count(), 1);
    QVERIFY(f.waitForCycleEnd());
    QCOMPARE(f.find<ImageView>("Picture2")->picture().convertToFormat(QImage::Format_RGB32),
        expectedPicture("2026-12-16 10:15"));

    withDialog(f, false, [](CaptionDialog &d) {
        QCOMPARE(d.extras(), chosen());
        in<QLineEdit>(d, "txtSecondLine")->setText("Elsewhere");
    });
    QCOMPARE(CaptionSettings::read(), chosen());
    QCOMPARE(cycles.count(), 1);
}

// The group is read with the window's other settings when it starts, drawn on its captures,
// and left in the file by the window's own save at the end, which keeps to its own section.
void CaptionWindowTest::newWindowDrawsTheStoredGroup()
{
    WindowFixture f(false);
    QVERIFY(CaptionSettings::write(chosen()));
    f.window->Form_Load();
    QCOMPARE(f.capture(), expectedPicture("2026-12-16 10:15"));
    QVERIFY(f.waitForCycleEnd());
    f.window->close();
    QCOMPARE(CaptionSettings::read(), chosen());
    QSettings stored(StoredSettings::path(), QSettings::IniFormat);
    stored.beginGroup("Caption");
    QStringList keys = stored.childKeys();
    keys.sort();
    QCOMPARE(keys,
        QStringList({"BandOpacity", "DateTimeFormat", "Outline", "OutlineColor", "SecondLine"}));
    stored.endGroup();
    stored.beginGroup("Settings");
    QVERIFY(!stored.childKeys().isEmpty());
    for (const QString &key : stored.childKeys())
        QVERIFY2(SettingsTable::find(key), qPrintable(key));
}
