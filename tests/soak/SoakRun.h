#pragma once

#include "PublishedFileReader.h"

#include "capture/CaptureCycle.h"
#include "publish/ftp/FtpClient.h"
#include "video/CameraSession.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// Capture cycles against one server, one after another as an unattended program runs them,
// with faults injected between them. Every cycle is checked as it ends: a success must have
// put exactly this cycle's JPEG on the server, a failure must say why and leave the published
// picture as the last success left it, and no temporary file may stay behind. A reader polls
// the published file the whole time.
class SoakRun
{
public:
    struct Server
    {
        QString kind; // shown in the figures
        QString address; // as typed in the window's Server box
        QString user;
        QString password;
        QString folder; // as typed in the Folder box
        QString folderOnDisk; // the same folder on the server's disk
        TransferLimits limits;
        bool replacesAtomically = true; // the reader must never find the picture missing
        // Sets the fault the next cycle meets ("none" for none); empty: no faults.
        std::function<void(const QString &fault)> injectFault;
    };

    struct Figures
    {
        qint64 cycles = 0;
        qint64 uploads = 0; // successful, each byte-identical to its cycle's JPEG
        qint64 lostOrCorrupt = 0; // reported as sent, but the server holds something else
        QMap<QString, qint64> failures; // by fault, each with its reason
        qint64 unexpected = 0; // outcome other than the fault asked for, or without a reason
        qint64 touchedOnFailure = 0; // published picture changed or gone after a failure
        qint64 leftovers = 0; // cycles after which a temporary file stayed on the server
        PublishedFileReader::Counts reads;
        qint64 rssStartKiB = 0; // after a warm-up, when allocations have settled
        qint64 rssEndKiB = 0;
        QStringList problems; // the first few, spelled out
    };

    SoakRun(Server server, CameraSession &camera);

    Figures run(qint64 cycles, const std::function<QString(qint64 cycle)> &faultFor);
    static qint64 residentKiB();

private:
    void oneCycle(qint64 index, const QString &fault, PublishedFileReader &reader);
    void problem(const QString &text);
    CaptureOptions options(const QString &fault) const;
    QString publishedPath() const;
    bool temporaryLeft() const;

    Server m_server;
    CameraSession &m_camera;
    QTemporaryDir m_local;
    CaptureCycle m_cycle;
    FtpClient m_client;
    QByteArray m_lastGood; // what the server should hold after a failure
    Figures m_figures;
};
