#pragma once

#include <QObject>

// The vuestrel-timelapse executable on an archive of generated pictures, the video checked
// by ffprobe.
class TimeLapseCommandTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void videoOfTheArchive_data();
    void videoOfTheArchive();
    void daysAndEveryNth();
    void interruptedLeavesNoFile();
    void failures_data();
    void failures();
    void progressBar();
};
