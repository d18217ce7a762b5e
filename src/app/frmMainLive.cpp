/*
 * Runs the live view: camera frames from the video control pass to a feed object that exists only
 * while the view is on, so a null m_live means off throughout. Starting builds the feed from the
 * stored options and the current capture settings, then starts its server and a one-second timer
 * that refreshes captions and reports viewer numbers. Accepting the dialog replaces the options
 * and starts again from scratch.
 */
#include "frmMain.h"
#include "ui_frmMain.h"

#include "LiveViewDialog.h"
#include "live/LiveAddress.h"
#include "live/LiveFeed.h"
#include "live/LiveViewSettings.h"
#include "settings/SettingsFile.h"
#include "video/VideoCapture.h"

#include <QFile>
#include <QFileInfo>

void frmMain::wireLiveView()
{
    connect(ui->mnuLiveView, &QAction::triggered, this, &frmMain::mnuLiveView_Click);
    connect(m_vx, &VideoCapture::frameReady, this, [this](const QImage &frame) {
        if (m_live)
            m_live->frame(frame);
    });
    m_liveWatchers.setInterval(1000);
    connect(&m_liveWatchers, &QTimer::timeout, this, &frmMain::reportLiveViewers);
}

// The status log gets the address, never the key: the log is shown, copied and mailed.
void frmMain::startLiveView()
{
    // Stopping first makes this a restart as well, and leaves no feed behind when the options have
    // the view turned off.
    stopLiveView();
    if (!m_liveOptions.enabled)
        return;
    const CaptureOptions capture = captureOptions();
    LiveFeed::Settings feed;
    feed.framesPerSecond = m_liveOptions.framesPerSecond;
    feed.captions = m_liveOptions.captions && capture.captionEnabled;
    feed.caption = capture.caption;
    const QString latest = QFileInfo(capture.imageFile).absoluteFilePath();
    // The lambda holds its own copy of the absolute path and opens the file anew on each call; a
    // file that cannot be opened gives empty bytes.
    m_live = std::make_unique<LiveFeed>(feed, [latest] {
        QFile file(latest);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    });
    LiveServerOptions server = LiveViewSettings::serverOptions(m_liveOptions);
    const LiveViewSettings::Key key = LiveViewSettings::key();
    server.key = key.key;
    server.title = capture.caption.title;
    // An empty text means success. After a failure the feed is dropped, so m_live never stands for
    // a server that did not start.
    if (const QString error = m_live->start(server); !error.isEmpty()) {
        m_live.reset();
        UpdateStatus(error);
        return;
    }
    m_liveKey = key.key;
    UpdateStatus(QStringLiteral("Live view at %1").arg(liveAddress()));
    if (!key.kept)
        UpdateStatus(
            QStringLiteral("No keyring available: the live view's key lasts for this run"));
    m_liveViewersReported = 0;
    // An invalid clock lets the first change from zero viewers be told without waiting out the
    // minute.
    m_liveReportClock.invalidate();
    m_liveWatchers.start();
}

void frmMain::stopLiveView()
{
    m_liveWatchers.stop();
    m_live.reset();
}

QString frmMain::liveAddress() const
{
    if (!m_live)
        return {};
    const bool tls
        = !m_liveOptions.certificateFile.isEmpty() && !m_liveOptions.privateKeyFile.isEmpty();
    return QStringLiteral("%1://%2:%3/")
        .arg(tls ? QStringLiteral("https") : QStringLiteral("http"),
            LiveAddress::shown(LiveViewSettings::serverOptions(m_liveOptions).address))
        .arg(m_live->server().port());
}

QString frmMain::liveLink() const
{
    return m_live ? liveAddress() + QStringLiteral("?key=") + QString::fromLatin1(m_liveKey)
                  : QString();
}

// Once a second: the captions follow the controls, and the number of viewers is told at most
// once a minute, however often they come and go.
void frmMain::reportLiveViewers()
{
    if (!m_live)
        return;
    const CaptureOptions capture = captureOptions();
    m_live->setCaption(capture.caption, m_liveOptions.captions && capture.captionEnabled);
    const int watching = m_live->hub().viewers();
    if (watching == m_liveViewersReported)
        return;
    // The reported count stays unchanged here, so the change is looked at again next second: 2
    // told, 3 after 20 seconds waits until 60, and a return to 2 before then is never mentioned.
    if (m_liveReportClock.isValid() && m_liveReportClock.elapsed() < 60000)
        return;
    m_liveViewersReported = watching;
    m_liveReportClock.restart();
    UpdateStatus(watching == 1 ? QStringLiteral("1 watching the live view")
                               : QStringLiteral("%1 watching the live view").arg(watching));
}

// A new key takes effect at once: open streams end and old links stop working.
void frmMain::mnuLiveView_Click()
{
    LiveViewDialog dialog(m_liveOptions, liveLink(), this);
    // Acts while the dialog is still open, so cancelling afterwards does not bring the old key
    // back.
    connect(&dialog, &LiveViewDialog::newKeyRequested, this, [this, &dialog] {
        const LiveViewSettings::Key key = LiveViewSettings::renewKey();
        m_liveKey = key.key;
        if (m_live)
            m_live->server().setKey(key.key);
        UpdateStatus(QStringLiteral("New live view key: links given out before no longer work"));
        dialog.showLink(liveLink());
    });
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_liveOptions = dialog.options();
    if (!LiveViewSettings::write(m_liveOptions))
        UpdateStatus(QStringLiteral("Live view settings could not be saved to %1")
                         .arg(SettingsFile::path()));
    // Read before the restart replaces m_live; a failed start has already given its own error
    // line.
    const bool wasOn = m_live != nullptr;
    startLiveView();
    if (wasOn && !m_live && !m_liveOptions.enabled)
        UpdateStatus(QStringLiteral("Live view off"));
}
