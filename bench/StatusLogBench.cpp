// Cost of one new status line when the log already holds many, with the list view
// showing it as in the window. The log is never trimmed, so this must not grow with it.
#include "StatusLogModel.h"
#include "StatusLogView.h"

#include <QApplication>

#include <benchmark/benchmark.h>

static void BM_PrependToLongLog(benchmark::State &state)
{
    StatusLogModel model;
    StatusLogView view;
    view.setModel(&model);
    view.resize(257, 30);
    view.show();
    for (int i = 0; i < state.range(0); ++i)
        model.prepend(QStringLiteral("Image captured"));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        model.prepend(QStringLiteral("Captured image sent to server!"));
        QCoreApplication::processEvents(); // let the view lay out and paint the new line
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrependToLongLog)->Arg(1000)->Arg(100000)->Arg(1000000);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
