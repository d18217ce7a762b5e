#include "WindowTest.h"
#include "WindowFixture.h"

#include "ColorSwatch.h"
#include "ToggleCheckBox.h"
#include "program/DateTimeText.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

void WindowTest::startupWritesOneStartedLine()
{
    WindowFixture f;
    QVERIFY(f.window->state().Ready);
    QCOMPARE(
        f.log(), QStringList({"Started " + DateTimeText::generalDate(f.now, QLocale::system())}));
    QVERIFY(!f.window->Timer1().isActive());
    QCOMPARE(f.find<QPushButton>("cmdStart")->text(), QString("Start"));
    QVERIFY(f.find<QLineEdit>("txtTime")->isEnabled());
}

void WindowTest::startedAtMidnightShowsTheDateAlone()
{
    WindowFixture f(false);
    f.now = QDateTime(QDate(2026, 1, 2), QTime(0, 0));
    f.window->Form_Load();
    QCOMPARE(f.log(),
        QStringList({"Started " + QLocale::system().toString(f.now.date(), QLocale::ShortFormat)}));
}

void WindowTest::linesBeforeStartupAreDropped()
{
    WindowFixture f(false);
    f.window->UpdateStatus("too early");
    QVERIFY(f.log().isEmpty());
    f.window->Form_Load();
    QCOMPARE(f.log().size(), 1);
    QVERIFY(f.log().first().startsWith("Started "));
}

void WindowTest::newestLineComesFirst()
{
    WindowFixture f;
    f.window->UpdateStatus("one");
    f.window->UpdateStatus("two");
    QCOMPARE(f.log().mid(0, 2), QStringList({"two", "one"}));
    QVERIFY(f.log().last().startsWith("Started "));
}

void WindowTest::everyControlHasItsNameAndAnAccessibleName()
{
    WindowFixture f(false);
    const QStringList controls{"VX", "Picture2", "lstStatus", "cmdStart", "txtTime", "cmdReset",
        "cmdSend", "cmdSendEmail", "txtTitle", "cmbFontName", "cmbFontSize", "cmbFrames",
        "chkTopCaption", "chkBottomCaption", "chkTransparent", "chkSplit", "chkReverse",
        "chkCentered", "chkBold", "chkItalic", "chkFrame", "chkUnderScore", "lblFGColor",
        "lblBGColor", "lblFrameColor", "chkEnableCaption", "chkTestMode", "txtServer", "txtFolder",
        "chkRemovePH", "txtUser", "txtPassword", "txtImageFile", "txtHTMLfile", "txtHTMLPsw",
        "chkEnableFTP", "chkSingleShot", "cmbInterval", "chkSilent"};
    for (const QString &name : controls) {
        auto *widget = f.window->findChild<QWidget *>(name);
        QVERIFY2(widget, qPrintable(name));
        QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(name));
    }
    QCOMPARE(f.find<QComboBox>("cmbInterval")->count(), 8);
    QCOMPARE(f.find<QComboBox>("cmbFontSize")->count(), 16);
    QCOMPARE(f.find<QComboBox>("cmbFrames")->itemText(9), QString("20"));
    QCOMPARE(f.find<QComboBox>("cmbFontName")->currentIndex(), -1);
    QCOMPARE(f.find<QLabel>("lblTitle")->x(), 24); // 360 twips
    // 3255 twips, or what the desktop's face needs where it is wider than the designed one
    auto *header = f.find<QLabel>("lblFontHeader");
    QCOMPARE(header->width(), qMax(217, header->fontMetrics().horizontalAdvance(header->text())));
    QCOMPARE(f.find<QLineEdit>("txtTime")->text(), QString("600"));
    QCOMPARE(f.find<QAction>("mnuExit")->text(), QString("E&xit"));
    QCOMPARE(f.find<QMenu>("mnuPopUp")->actions().size(), 3);
    QVERIFY(!f.window->menuBar()->actions().contains(f.find<QMenu>("mnuPopUp")->menuAction()));
}

// What a screen reader is told: lists by their names with the choice as the value, colour
// swatches as buttons that can be pressed.
void WindowTest::assistiveTechnologySeesNamesAndButtons()
{
    WindowFixture f(true, {{"EnableFTP", "0"}});
    const QList<std::pair<const char *, const char *>> lists{
        {"cmbFontSize", "Font size"}, {"cmbFrames", "Frame size"}, {"cmbInterval", "Interval"}};
    for (const auto &[name, spoken] : lists) {
        auto *list = f.find<QComboBox>(name);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(list);
        QVERIFY2(a, name);
        QCOMPARE(a->role(), QAccessible::ComboBox);
        QCOMPARE(a->text(QAccessible::Name), QString(spoken));
        QCOMPARE(a->text(QAccessible::Value), list->currentText());
    }
    auto *swatch = f.find<ColorSwatch>("lblBGColor");
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(swatch);
    QCOMPARE(a->role(), QAccessible::Button);
    QCOMPARE(a->text(QAccessible::Name), swatch->accessibleName());
    QCOMPARE(a->text(QAccessible::Description), QString("#ffff00"));
    QVERIFY(a->state().focusable);
    QVERIFY(
        a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    // Pressing it as assistive technology does, and Enter on the keyboard, open the chooser.
    int chooserOpened = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget())) {
            ++chooserOpened;
            dialog->reject();
        }
    });
    answer.start(10);
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(chooserOpened, 1);
    QTest::keyClick(swatch, Qt::Key_Return);
    QCOMPARE(chooserOpened, 2);
}

void WindowTest::windowHasFixedSizeAndNoMaximise()
{
    WindowFixture f;
    const Qt::WindowFlags flags = f.window->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(f.window->minimumSize(), f.window->maximumSize());
}

void WindowTest::viewsShowTheFrameSize_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QRect>("picture2");
    QTest::addColumn<int>("frame3Top");
    QTest::addColumn<QSize>("window");
    // Outer sizes 8295 x 6775 and 10000 x 8575 twips at 15 twips per pixel.
    QTest::newRow("160x120") << "160"
                             << "120" << QRect(176, 4, 160, 120) << 127 << QSize(553, 452);
    QTest::newRow("320x240") << "320"
                             << "240" << QRect(336, 4, 320, 240) << 247 << QSize(667, 572);
}

void WindowTest::viewsShowTheFrameSize()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    VideoEnvironment video("test");
    WindowFixture f(true, {{"iWidth", width}, {"iHeight", height}});
    if (f.window->screen()->logicalDotsPerInchX() != 96)
        QSKIP("the expected pixels are for a 96 DPI screen");
    const QSize frame(width.toInt(), height.toInt());
    QCOMPARE(f.find<QWidget>("VX")->geometry(), QRect(QPoint(8, 4), frame));
    QTEST(f.find<QWidget>("Picture2")->geometry(), "picture2");
    QTEST(f.find<QWidget>("Frame3")->y(), "frame3Top");
    QTEST(f.window->frameGeometry().size(), "window");
    QVERIFY(f.find<QWidget>("Picture2")->isVisibleTo(f.window.get()));
}

void WindowTest::passwordBoxesMask()
{
    WindowFixture f(false);
    for (const char *name : {"txtPassword", "txtHTMLPsw"}) {
        auto *box = f.find<QLineEdit>(name);
        box->setText("tulip");
        QCOMPARE(box->echoMode(), QLineEdit::Password);
        QCOMPARE(box->displayText(), QString("*****"));
    }
}

// The user name and password go into the USER and PASS lines of FTP: a pasted line break or
// NUL is dropped as it comes, the rest of the paste kept where the cursor was.
void WindowTest::loginBoxesDropPastedLineBreaks()
{
    WindowFixture f(false);
    for (const char *name : {"txtUser", "txtPassword"}) {
        auto *box = f.find<QLineEdit>(name);
        box->setText("ab");
        box->setCursorPosition(1);
        QApplication::clipboard()->setText(QString("1\r\n2") + QChar(u'\0') + "3\n");
        box->paste();
        QCOMPARE(box->text(), QString("a123b"));
        QCOMPARE(box->cursorPosition(), 4);
    }
}

void WindowTest::enterInTitleCapturesOnlyWithAutoRefresh()
{
    WindowFixture f;
    QSignalSpy cycles(f.window.get(), &frmMain::cycleStarted);
    auto *title = f.find<QLineEdit>("txtTitle");
    QTest::keyClick(title, Qt::Key_Return);
    QCOMPARE(cycles.count(), 0);
    f.find<ToggleCheckBox>("chkTestMode")->setValue(1);
    title->clear();
    QTest::keyClicks(title, "Garden");
    QCOMPARE(cycles.count(), 0);
    QTest::keyClick(title, Qt::Key_Return);
    QCOMPARE(cycles.count(), 1);
    QCOMPARE(title->text(), QString("Garden"));
}

void WindowTest::captureDoesNothingBeforeStartup()
{
    WindowFixture f(false);
    QSignalSpy cycles(f.window.get(), &frmMain::cycleStarted);
    f.find<ToggleCheckBox>("chkTestMode")->setValue(1);
    f.find<ToggleCheckBox>("chkBold")->setValue(1); // Auto-Refresh trigger
    QTest::keyClick(f.find<QLineEdit>("txtTitle"), Qt::Key_Return);
    f.find<QPushButton>("cmdSend")->click();
    QCOMPARE(cycles.count(), 0);
}

void WindowTest::popupOpensOnlyOnRightButton()
{
    WindowFixture f;
    f.window->show();
    auto *viewport = f.find<QAbstractItemView>("lstStatus")->viewport();
    auto *popup = f.find<QMenu>("mnuPopUp");
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!popup->isVisible());
    QTest::mouseRelease(viewport, Qt::MiddleButton, {}, QPoint(5, 5));
    QVERIFY(!popup->isVisible());
    QTest::mouseRelease(viewport, Qt::RightButton, {}, QPoint(5, 5));
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->actions().at(0)->text(), QString("160x120"));
    popup->close();
}

void WindowTest::focusSelectsWholeText()
{
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    for (const char *name : {"txtTitle", "txtServer", "txtFolder", "txtUser", "txtPassword",
             "txtImageFile", "txtHTMLfile"}) {
        auto *box = f.find<QLineEdit>(name);
        box->setText("some text");
        box->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(box->selectionLength(), 9);
        QCOMPARE(box->selectionStart(), 0);
    }
    for (const char *name : {"txtHTMLPsw", "txtTime"}) {
        auto *box = f.find<QLineEdit>(name);
        box->setText("1234");
        box->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        QVERIFY2(!box->hasSelectedText(), name);
    }
}

void WindowTest::closeAndExitRunShutdownOnce()
{
    for (bool viaExit : {false, true}) {
        WindowFixture f;
        f.window->show();
        f.now = f.now.addSecs(60);
        if (viaExit)
            f.find<QAction>("mnuExit")->trigger();
        else
            f.window->close();
        f.window->close();
        QVERIFY(!f.window->isVisible());
        const QStringList log = f.log();
        QCOMPARE(log.size(), 2);
        QCOMPARE(log.first(), "Stopped " + DateTimeText::generalDate(f.now, QLocale::system()));
    }
}
