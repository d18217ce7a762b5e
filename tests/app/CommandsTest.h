/*
 * Declares the slots Qt Test runs in this order; each slot ending in _data supplies the rows for
 * the test declared right after it.
 */
#pragma once

#include <QObject>

// The About window and printing the last capture.
class CommandsTest : public QObject
{
    Q_OBJECT
private slots:
    void aboutWindowLooks();
    void aboutShowsItsPicture();
    void centredPosition_data();
    void centredPosition();
    void aboutCentredOverMainWindow_data();
    void aboutCentredOverMainWindow();

    void printsAtScale_data();
    void printsAtScale();
    void printFailures_data();
    void printFailures();
    void noPrinterSetUp();
};
