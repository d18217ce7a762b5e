#pragma once

#include <QObject>

// UploadJob: the window's sequence on a worker thread, and what it tells the window.
class UploadJobTest : public QObject
{
    Q_OBJECT
private slots:
    void reportsStepsInOrder_data();
    void reportsStepsInOrder();
    void oneUploadAtATime();
};
