// One monitor cycle on the simulated PLC with every relay at an edge and a 10,000-row
// comment table; target: under 1 ms per cycle, also through the real window, which
// reads on the link's thread and records every change to its file. The window's cycle
// counts a miss in "failed".
#include "BenchSupport.h"
#include "comments/CommentTable.h"
#include "monitor/CycleReader.h"
#include "monitor/MonitorCycle.h"
#include "plc/SimulatedPlc.h"
#include "support/RecordingDialogs.h"
#include "support/TestWindow.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

namespace orvanel {
namespace {

void fillComments(CommentTable &table, int rows)
{
    table.setRowCount(rows + 1);
    for (int row = 1; row <= rows; ++row) {
        table.setCell(0, row, relayText(RelayNumber(row - 1) / 16 * 100 + (row - 1) % 16));
        table.setCell(1, row, QStringLiteral("コメント %1").arg(row));
    }
}

void flipAllRelays(SimulatedPlc &plc, bool on)
{
    for (int slot = 0; slot < kWindowChannels; ++slot)
        plc.setWord(slot * 100, on ? 0xFFFF : 0);
}

struct NullView : MonitorView {
    RelayNumber head() const override { return 0; }
    void showLastChange(const QString &, Edge) override { }
    void showLastChangeComment(const QString &comment) override { benchmark::DoNotOptimize(comment); }
    void clearLastChange() override { }
    void setMonitorCell(int, int, const QString &) override { }
    void setRowLabel(int, const QString &) override { }
};

void BM_CycleAllEdges(benchmark::State &state)
{
    SimulatedPlc plc;
    plc.connect();
    CommentTable comments;
    fillComments(comments, int(state.range(0)));
    MonitorCycle cycle(comments);
    CycleReader reader;
    NullView view;
    bool on = false;
    for (auto _ : state) {
        state.PauseTiming();
        flipAllRelays(plc, on = !on);
        state.ResumeTiming();
        benchmark::DoNotOptimize(cycle.apply(view, reader.read(plc, cycle.order(view))));
    }
}
BENCHMARK(BM_CycleAllEdges)->Arg(10'000)->Arg(160)->Unit(benchmark::kMicrosecond);

// The same through the real window: edit boxes, grid cells and their repaint requests,
// and the record: memory, checklist, chart traces and the run's file.
void BM_WindowCycleAllEdges(benchmark::State &state)
{
    QTemporaryDir dir;
    SimulatedPlc plc;
    test::RecordingDialogs dialogs;
    test::TestWindow form(plc, dialogs, dir.filePath(QStringLiteral("bench.ini")));
    fillComments(form.commentTable(), 10'000);
    form.refreshIoList();
    plc.connect();
    bool on = false;
    QElapsedTimer clock;
    std::int64_t cyclesNs = 0;
    for (auto _ : state) {
        flipAllRelays(plc, on = !on);
        clock.start();
        form.fireMonitorTimer();
        const std::int64_t cycleNs = clock.nsecsElapsed();
        cyclesNs += cycleNs;
        state.SetIterationTime(double(cycleNs) / 1e9);
    }
    if (!dialogs.nothingShown() || !form.history().file().writing())
        state.SkipWithError("the record was not written");
    const double cycleUs = double(cyclesNs) / 1e3 / double(state.iterations());
    state.counters["recorded"] = double(form.history().record().size());
    state.counters["cycle_us"] = cycleUs;
    state.counters["failed"] = cycleUs < 1000 ? 0 : 1;
}
BENCHMARK(BM_WindowCycleAllEdges)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvanel

int main(int argc, char **argv)
{
    return orvanel::bench::runWidgetBenchmarks(argc, argv);
}
