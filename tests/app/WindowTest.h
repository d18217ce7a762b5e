#pragma once

#include <QObject>

// The main window: startup, status log, keyboard and mouse wiring, shutdown.
class WindowTest : public QObject
{
    Q_OBJECT
private slots:
    void startupWritesOneStartedLine();
    void startedAtMidnightShowsTheDateAlone();
    void linesBeforeStartupAreDropped();
    void newestLineComesFirst();
    void everyControlHasItsNameAndAnAccessibleName();
    void assistiveTechnologySeesNamesAndButtons();
    void windowHasFixedSizeAndNoMaximise();
    void viewsShowTheFrameSize_data();
    void viewsShowTheFrameSize();
    void passwordBoxesMask();
    void loginBoxesDropPastedLineBreaks();
    void enterInTitleCapturesOnlyWithAutoRefresh();
    void captureDoesNothingBeforeStartup();
    void popupOpensOnlyOnRightButton();
    void focusSelectsWholeText();
    void closeAndExitRunShutdownOnce();
};
