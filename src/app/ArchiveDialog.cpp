/*
 * Fills a form from an ArchiveOptions, reads it back, and turns a range of archived days into a
 * video. An encode runs from makeTimeLapse() on a worker thread; its progress comes back through
 * the event queue to showProgress(), and its end leads to finished(). A non-null m_worker marks an
 * encode in progress and keeps a second one from starting. Cancelling sets the atomic m_cancel,
 * which the encoder is given.
 */
#include "ArchiveDialog.h"
#include "ui_ArchiveDialog.h"

#include "archive/ArchiveIndex.h"
#include "archive/TimeLapseSelection.h"
#include "program/DisplayText.h"

#include <QDir>
#include <QFileDialog>
#include <QLayout>
#include <QLocale>
#include <QProgressDialog>
#include <QThread>

namespace {

// The position here is the combo box's index, both when the form is filled and when it is read, so
// the two orders must agree.
const QStringList Formats{QStringLiteral("mp4"), QStringLiteral("webm")};

// Minutes are not carried into hours: 125 gives "2:05" and 3700 gives "61:40".
QString timeText(qint64 seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

ArchiveDialog::ArchiveDialog(const ArchiveOptions &options, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::ArchiveDialog>())
    , m_options(options)
{
    ui->setupUi(this);
    ui->chkEnabled->setChecked(options.enabled);
    ui->txtFolder->setText(options.folder);
    ui->txtPattern->setText(options.pattern);
    ui->spnKeepDays->setValue(options.keepDays);
    ui->spnKeepMegabytes->setValue(options.keepMegabytes);
    ui->spnFps->setValue(options.timeLapseFps);
    ui->spnEvery->setValue(options.timeLapseEvery);
    // indexOf() gives -1 for a format not in the list; the max turns that into 0, so mp4 is
    // selected.
    ui->cmbFormat->setCurrentIndex(std::max(0, int(Formats.indexOf(options.timeLapseFormat))));
    allowPublishing(false); // until the window says the server takes videos
    ui->lblSummary->setText(summary(options.folder, options.pattern));
    // Without an index, or without times in it, both ends of the range fall back to today.
    const std::optional<ArchiveIndex> index = ArchiveIndex::read(options.folder);
    const QDate today = QDate::currentDate();
    ui->dtpFrom->setDate(index && index->oldestTime() ? index->oldestTime()->date() : today);
    ui->dtpTo->setDate(index && index->newestTime() ? index->newestTime()->date() : today);
    connect(ui->cmdBrowse, &QPushButton::clicked, this, &ArchiveDialog::chooseFolder);
    connect(ui->cmdMakeTimeLapse, &QPushButton::clicked, this, &ArchiveDialog::chooseOutput);
}

// A video still being made is cancelled: its file would be removed anyway.
ArchiveDialog::~ArchiveDialog()
{
    // The worker's code uses this object, so it has to end before the members go. Deleting a
    // QThread that still runs would abort the program.
    if (m_worker) {
        m_cancel = true;
        m_worker->wait();
        delete m_worker;
    }
}

ArchiveOptions ArchiveDialog::options() const
{
    // Starts from the options given to the constructor, so that an entry the form cannot use keeps
    // its earlier value: a relative folder or an empty pattern is ignored.
    ArchiveOptions o = m_options;
    o.enabled = ui->chkEnabled->isChecked();
    o.folder = QDir::isAbsolutePath(ui->txtFolder->text()) ? QDir::cleanPath(ui->txtFolder->text())
                                                           : m_options.folder;
    o.pattern = ui->txtPattern->text().isEmpty() ? m_options.pattern : ui->txtPattern->text();
    o.keepDays = ui->spnKeepDays->value();
    o.keepMegabytes = ui->spnKeepMegabytes->value();
    o.timeLapseFps = ui->spnFps->value();
    o.timeLapseEvery = ui->spnEvery->value();
    o.timeLapseFormat = Formats.value(ui->cmbFormat->currentIndex(), Formats.first());
    // A box disabled for an FTP server keeps the choice made for a bucket.
    o.timeLapsePublish
        = ui->chkPublish->isEnabled() ? ui->chkPublish->isChecked() : m_options.timeLapsePublish;
    return o;
}

// From the index alone: counting a large archive file by file would hold the window up.
QString ArchiveDialog::summary(const QString &folder, const QString &)
{
    const std::optional<ArchiveIndex> index = ArchiveIndex::read(folder);
    // An index with no files must leave here, before the oldest and newest times are dereferenced.
    if (!index || index->totalFiles() == 0)
        return QStringLiteral("No pictures archived yet");
    const QLocale locale;
    return QStringLiteral("%1 in %2 pictures, %3 to %4")
        .arg(locale.formattedDataSize(index->totalBytes(), 1, QLocale::DataSizeTraditionalFormat),
            locale.toString(index->totalFiles()), index->oldestTime()->date().toString(Qt::ISODate),
            index->newestTime()->date().toString(Qt::ISODate));
}

// Each call sets the box back to the choice in m_options, dropping a tick changed by hand since.
void ArchiveDialog::allowPublishing(bool allowed)
{
    ui->chkPublish->setEnabled(allowed);
    ui->chkPublish->setChecked(allowed && m_options.timeLapsePublish);
    ui->chkPublish->setToolTip(allowed ? QString()
                                       : QStringLiteral("Only for an object-storage server "
                                                        "(s3:// or s3+http://)"));
}

void ArchiveDialog::chooseFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Archive Folder"), ui->txtFolder->text());
    if (!folder.isEmpty())
        ui->txtFolder->setText(folder);
}

void ArchiveDialog::chooseOutput()
{
    const QString format = options().timeLapseFormat;
    const QString output = QFileDialog::getSaveFileName(this, QStringLiteral("Make Time-Lapse"),
        QDir(QDir::homePath()).filePath(QStringLiteral("timelapse.") + format),
        QStringLiteral("Video (*.%1)").arg(format));
    if (!output.isEmpty())
        makeTimeLapse(output);
}

QStringList ArchiveDialog::chosenPictures() const
{
    // The range runs to midnight after the last day, so that day counts in full: 3 to 5 March
    // becomes 3 March 00:00 to 6 March 00:00.
    const ArchiveOptions o = options();
    return TimeLapseSelection::pictures(o.folder, o.pattern,
        QDateTime(ui->dtpFrom->date(), QTime(0, 0)),
        QDateTime(ui->dtpTo->date().addDays(1), QTime(0, 0)), o.timeLapseEvery);
}

bool ArchiveDialog::makeTimeLapse(const QString &output)
{
    if (m_worker)
        return false;
    const QStringList pictures = chosenPictures();
    if (pictures.isEmpty()) {
        showTimeLapseText(QStringLiteral("No archived pictures on these days"));
        return false;
    }
    // An earlier cancelled encode leaves the flag set, so it is cleared before the new worker can
    // read it.
    m_cancel = false;
    m_progress = new QProgressDialog(
        QStringLiteral("Starting ..."), QStringLiteral("Cancel"), 0, int(pictures.size()), this);
    m_progress->setWindowTitle(QStringLiteral("Make Time-Lapse"));
    // By default the progress dialog resets and hides itself at its maximum. Here it stays until
    // finished() removes it, as the last frame's report comes before the worker's end.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setMinimumDuration(0);
    connect(m_progress, &QProgressDialog::canceled, this, [this] { m_cancel = true; });
    // Copies the settings, so edits made in the form during the encode do not reach the worker.
    const TimeLapseEncoder::Request request{
        pictures, output, options().timeLapseFormat, options().timeLapseFps};
    // Both lambdas share ownership. The worker writes the result and finished() reads it after the
    // thread's work is over, so no lock is needed.
    auto result = std::make_shared<TimeLapseEncoder::Result>();
    // Widgets may be touched only on the GUI thread, so the progress callback queues a call to
    // showProgress() instead of making it directly.
    m_worker = QThread::create([this, request, result] {
        *result = TimeLapseEncoder().encode(request, m_cancel, [this](const auto &p) {
            QMetaObject::invokeMethod(
                this, [this, p] { showProgress(p.done, p.total); }, Qt::QueuedConnection);
        });
    });
    connect(
        m_worker, &QThread::finished, this, [this, result, output] { finished(*result, output); });
    m_clock.start();
    m_worker->start();
    m_progress->show();
    return true;
}

void ArchiveDialog::showProgress(qint64 done, qint64 total)
{
    // Reports queued before a cancel can still arrive after it, and setting a value then could
    // bring the hidden progress dialog back.
    if (!m_progress || m_cancel)
        return;
    // Assumes the remaining frames take as long as the average so far: 40 of 200 done after 10,000
    // ms gives 10,000 * 160 / 40 / 1000 = 40 seconds. Nothing done yet gives 0, avoiding a
    // division by zero.
    const qint64 left = done > 0 ? m_clock.elapsed() * (total - done) / done / 1000 : 0;
    m_progress->setValue(int(done));
    m_progress->setLabelText(
        QStringLiteral("Frame %1 of %2, %3 left").arg(done).arg(total).arg(timeText(left)));
}

// A dialog's minimum size does not follow the height a wrapped label needs at its width,
// so a long line (a video's path) would squeeze the rows above it instead. The layout is
// told afresh: it still holds what it learnt of the label while that was empty.
void ArchiveDialog::showTimeLapseText(const QString &text)
{
    ui->lblTimeLapse->setText(DisplayText::escaped(text));
    layout()->invalidate();
    layout()->activate();
    // The dialog grows but never shrinks here. A layout without height-for-width answers -1, which
    // leaves the size alone.
    if (const int needed = heightForWidth(width()); needed > height())
        resize(width(), needed);
}

void ArchiveDialog::finished(const TimeLapseEncoder::Result &result, const QString &output)
{
    // The finished signal is sent just before the thread really ends, so wait for that before
    // deleting it. Clearing m_worker ahead of the signals below lets their receivers start another
    // encode.
    m_worker->wait();
    delete std::exchange(m_worker, nullptr);
    if (m_progress)
        m_progress->deleteLater();
    // Stored before the signals go out, because receivers read it through lastResult().
    m_lastResult = result;
    if (result.cancelled)
        showTimeLapseText(QStringLiteral("Cancelled; no video was written"));
    else if (!result.ok())
        showTimeLapseText(result.error);
    else
        showTimeLapseText(QStringLiteral("%1 frames written to %2 (%3 damaged pictures skipped)")
                              .arg(result.frames)
                              .arg(output)
                              .arg(result.skipped));
    // The box is read now, not when the encode began, so a tick changed meanwhile counts. The
    // publish request goes out before timeLapseFinished.
    if (result.ok() && ui->chkPublish->isEnabled() && ui->chkPublish->isChecked())
        emit publishRequested(output);
    emit timeLapseFinished();
}
