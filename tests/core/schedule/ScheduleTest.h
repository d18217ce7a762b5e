/*
 * Declares the data-driven tests for converting between seconds and minutes:seconds text.
 */
#pragma once

#include <QObject>

class ScheduleTest : public QObject
{
    Q_OBJECT
private slots:
    void showMinutes_data();
    void showMinutes();
    void convertMinutesToSeconds_data();
    void convertMinutesToSeconds();
    void everyIntervalEntryConverts();
};
