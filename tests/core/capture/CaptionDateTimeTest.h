#pragma once

#include <QObject>

// The caption's date-time line in the locale's form or the user's own pattern.
class CaptionDateTimeTest : public QObject
{
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void problem_data();
    void problem();
};
