#pragma once

#include "ImageView.h"
#include "StatusLogModel.h"
#include "StoredSettings.h"
#include "TestFiles.h"
#include "frmMain.h"

#include <QDesktopServices>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The video device the windows made while it lives will use.
struct VideoEnvironment
{
    explicit VideoEnvironment(const char *choice) { qputenv("VUESTREL_VIDEO", choice); }
    ~VideoEnvironment() { qunsetenv("VUESTREL_VIDEO"); }
};

// A main window over a fresh program folder and an empty settings store (plus what the
// test stores), with a clock the test sets.
struct WindowFixture
{
    QTemporaryDir folder;
    QDateTime now{QDate(2026, 12, 16), QTime(10, 15, 30)};
    std::unique_ptr<frmMain> window;
    QStringList started; // programs the window asked to start
    bool startSucceeds = true;
    QString programFolder; // of the executable; empty: folder
    // What the window hands its addresses to; a test may replace it at any time.
    std::function<bool(const QUrl &)> urlOpener = QDesktopServices::openUrl;

    // Uploads are off unless a test stores otherwise: a capture must not reach for a server.
    static inline const QMap<QString, QString> Offline{{"EnableFTP", "0"}};

    explicit WindowFixture(bool load = true, const QMap<QString, QString> &stored = Offline,
        const QStringList &arguments = {})
    {
        StoredSettings::reset();
        StoredSettings::write(stored);
        QFile program(folder.filePath("vuestrellite")); // the updater files need its size
        program.open(QIODevice::WriteOnly);
        program.write(QByteArray(487424, '\0'));
        program.close();
        open(arguments);
        if (load)
            window->Form_Load();
    }

    // A new window in place of the old one, over the same folder and store.
    void open(const QStringList &arguments = {})
    {
        frmMain::Options options;
        options.programFolder = programFolder.isEmpty() ? folder.path() : programFolder;
        options.arguments = arguments;
        options.clock = [this] { return now; };
        options.updaterStarter = [this](const QString &program, const QString &) {
            started << program;
            return startSucceeds;
        };
        options.urlOpener = [this](const QUrl &url) { return urlOpener(url); };
        window = std::make_unique<frmMain>(options);
    }

    template<typename T> T *find(const char *name) const
    {
        T *child = window->findChild<T *>(QString::fromLatin1(name));
        Q_ASSERT_X(child, "WindowFixture::find", name);
        return child;
    }

    // A capture cycle ends after its upload, which runs on a worker thread.
    bool waitForCycleEnd(int timeoutMs = 30000) const
    {
        return QTest::qWaitFor([this] { return !window->cycleRunning(); }, timeoutMs);
    }

    // The picture of one Capture click (uploads stay off unless the test stored otherwise).
    QImage capture() const
    {
        QPushButton *send = find<QPushButton>("cmdSend");
        send->click();
        return find<ImageView>("Picture2")->picture().convertToFormat(QImage::Format_RGB32);
    }

    // Rows of the band at the top of a capture of the no-video picture: from the frame down
    // to the first row where the picture's near-white background shows, left of the
    // lettering and right of the widest frame.
    static int topBandHeight(const QImage &picture, int x = 24)
    {
        int y = 0;
        while (y < picture.height() && picture.pixelColor(x, y) != QColor(253, 253, 253))
            ++y;
        return y;
    }

    QStringList log() const
    {
        QStringList lines;
        for (int row = 0; row < window->statusLog().rowCount(); ++row)
            lines << window->statusLog().line(row);
        return lines;
    }
};
