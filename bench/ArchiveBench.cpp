// What keeping one picture costs, pruning included, in an archive of a week and of a year
// of pictures at one a minute (10,080 and 525,600 files). The index keeps the cost apart
// from the archive's size: compare the two times.
#include "archive/ArchiveIndex.h"
#include "archive/ArchiveOptions.h"
#include "archive/ArchivePattern.h"
#include "archive/PictureArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 PictureBytes = 100000; // sparse: the size counts, the disk stays empty

void sparseFile(const QString &path, const QDateTime &taken)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.resize(PictureBytes);
    f.setFileTime(taken, QFileDevice::FileModificationTime);
}

// days × 1440 pictures, a minute apart, ending at `end`, and their index.
void fill(const QString &root, int days, const QDateTime &end)
{
    const QDateTime start = end.addDays(-days);
    for (int d = 0; d < days; ++d) {
        const QDateTime day = start.addDays(d);
        QDir().mkpath(root + day.toString("/yyyy/MM/dd"));
        for (int m = 0; m < 1440; ++m) {
            const QDateTime t = day.addSecs(60 * m);
            sparseFile(root + t.toString("/yyyy/MM/dd/HHmmss") + ".jpg", t);
        }
    }
    ArchiveIndex::rebuild(root, ArchivePattern(ArchiveOptions::defaultPattern())).save(root);
}

void BM_KeepAndPrune(benchmark::State &state)
{
    const int days = int(state.range(0));
    QTemporaryDir dir;
    const QDateTime end(QDate(2026, 12, 16), QTime(0, 0));
    fill(dir.filePath("a"), days, end);
    sparseFile(dir.filePath("cam.jpg"), end);
    ArchiveOptions o = ArchiveOptions::defaults();
    o.enabled = true;
    o.folder = dir.filePath("a");
    o.keepDays = 0;
    // Full already: every picture kept makes the oldest one go.
    o.keepMegabytes = int(qint64(days) * 1440 * PictureBytes / (1024 * 1024));
    PictureArchive archive;
    QDateTime now = end;
    for (auto _ : state) {
        now = now.addSecs(60);
        const PictureArchive::Result r = archive.keep(dir.filePath("cam.jpg"), o, now);
        if (!r.ok())
            state.SkipWithError(qPrintable(r.error));
    }
    state.counters["files"] = double(days) * 1440;
}
BENCHMARK(BM_KeepAndPrune)->Arg(7)->Arg(365)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace

BENCHMARK_MAIN();
