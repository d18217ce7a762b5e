#pragma once

#include <QObject>
#include <QUrl>

// Catches what the window hands to the desktop (browser, mail program) instead.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// The menu commands of the window: upload, page browsing, file, help and update.
class MenuCommandsTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void uploadSendsThePicture_data();
    void uploadSendsThePicture();
    void refusedUploadShowsTheReason();
    void serverAdviceGoesToTheLog();
    void silentServerIsGivenUpWhileTheWindowRuns();
    void placeholderServerIsNotTried();
    void helpLinks_data();
    void helpLinks();
    void failedUploadsDoNotHoldTheCountdown();
    void browsingThePages();
    void emailHandsOverThePicture();
    void copyPrintWithoutDeviceOrPrinter();
    void saveAsWritesTheChosenFormat_data();
    void saveAsWritesTheChosenFormat();
    void onlineUpdate_data();
    void onlineUpdate();
    void onlineUpdateOfPackagedCopy();
    void updaterFilesAtStartup();

private:
    UrlCatcher m_urls;
};
