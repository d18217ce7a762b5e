#pragma once

#include <QObject>

// The window's Publishing dialog: its place in the Options menu, and its [Publishing] group
// beside the window's own settings.
class PublishingWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void menuEntryBeforeTheArchive();
    void dialogKeepsItsGroupBesideTheWindows();
};
