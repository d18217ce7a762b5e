#pragma once

#include "archive/ArchiveOptions.h"
#include "archive/TimeLapseEncoder.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

#include <atomic>
#include <memory>

namespace Ui {
class ArchiveDialog;
}
class QThread;

// The archive's settings, its size and dates, and the time-lapse of a range of days. The
// video is encoded on a worker thread; a progress dialog counts the frames, estimates the
// time left and offers Cancel, and the dialog carries on when the worker reports back.
class ArchiveDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ArchiveDialog(const ArchiveOptions &options, QWidget *parent = nullptr);
    ~ArchiveDialog() override;

    ArchiveOptions options() const;
    // Encodes the chosen days into this file; what "Make Time-Lapse ..." does after asking
    // for the file. False when it could not start (the reason is shown in the dialog).
    bool makeTimeLapse(const QString &output);
    bool encoding() const { return m_worker != nullptr; }
    QProgressDialog *progressDialog() const { return m_progress; }
    // Whether the server takes videos (object storage); otherwise "Publish" cannot be ticked.
    void allowPublishing(bool allowed);

    static QString summary(const QString &folder, const QString &pattern);

    const TimeLapseEncoder::Result &lastResult() const { return m_lastResult; }

signals:
    void timeLapseFinished(); // the worker has reported back; see lastResult()
    // A video was written and "Publish" is ticked: the window sends it, so that the upload
    // goes on after this dialog has closed.
    void publishRequested(const QString &video);

private:
    void chooseFolder();
    void chooseOutput();
    void showProgress(qint64 done, qint64 total);
    void finished(const TimeLapseEncoder::Result &result, const QString &output);
    void showTimeLapseText(const QString &text);
    QStringList chosenPictures() const;

    std::unique_ptr<Ui::ArchiveDialog> ui;
    ArchiveOptions m_options;
    QPointer<QProgressDialog> m_progress;
    QThread *m_worker = nullptr;
    std::atomic<bool> m_cancel = false;
    QElapsedTimer m_clock;
    TimeLapseEncoder::Result m_lastResult;
};
