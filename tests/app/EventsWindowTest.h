#pragma once

#include <QObject>
#include <QTemporaryDir>

// Options > Events in the window: its settings, the programs after a capture and an upload,
// and the home hub's messages and commands over a real broker.
class EventsWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dialogKeepsBrokerAndPrograms();
    void programsRunAfterCaptureAndUpload();
    void hubAsksForACapture();

private:
    QTemporaryDir m_dir;
};
