#pragma once

#include <QObject>

// The window's archive: the Options menu entry, the settings group beside the window's,
// captures kept in the archive, the time-lapse with its progress dialog, and the video sent
// to the picture's bucket on a local Ceph gateway.
class ArchiveWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void menuEntryBeforeTheEvents();
    void windowCapturesIntoTheArchiveAndKeepsItsGroup();
    void dialogShowsAndReturnsTheSettings();
    void progressDialogFollowsTheWorker();
    void cancelInTheProgressDialog();
    void publishOnlyForObjectStorage();
    void publishesTheVideoToTheBucket();
    void failedPublishingShowsTheUploadBox();
};
