// A check of 2,000 devices over 1,000,000 recorded edges: reopening it from its journal
// (target under 1 s), its sheet as a workbook (under 2 s) and as a PDF (under 3 s), and the
// monitor cycle's share of keeping progress, one cycle's edges reaching the check and its
// writer (under 50 µs).
#include "BenchSupport.h"
#include "history/CheckJournal.h"
#include "history/CheckSheet.h"
#include "history/CheckStore.h"
#include "history/Checklist.h"
#include "support/TempFiles.h"

#include <QTemporaryDir>

namespace orvanel {
namespace {

constexpr int kDevices = 2000;
constexpr int kEdges = 1'000'000;
constexpr int kEdgesPerCycle = 16;
constexpr qint64 kStart = 1'800'000'000'000;

std::vector<ListedDevice> ioList()
{
    std::vector<ListedDevice> list;
    for (int device = 0; device < kDevices; ++device)
        list.push_back({ RelayNumber(device / 16 * 100 + device % 16),
            QStringLiteral("搬送コンベア%1 原点センサ").arg(device) });
    return list;
}

// The journal a window writes over days of checking: the list, then cycles of edges of
// sixteen devices each, with a mark now and then; never compacted, the worst to read.
QByteArray journalOfAMillionEdges()
{
    const std::vector<ListedDevice> list = ioList();
    CheckState fresh;
    fresh.started = kStart;
    QByteArray journal = checkFileStart() + stateRecord(fresh) + listRecord(kStart, list);
    std::vector<CheckEdge> cycle;
    qint64 time = kStart;
    for (int edge = 0; edge < kEdges; edge += kEdgesPerCycle) {
        time += 250;
        cycle.clear();
        const int first = (edge / kEdgesPerCycle) % (kDevices / kEdgesPerCycle) * kEdgesPerCycle;
        for (int device = first; device < first + kEdgesPerCycle; ++device)
            cycle.push_back({ time, list[std::size_t(device)].relay, (edge / kDevices) % 2 == 0 });
        journal += edgesRecord(time, cycle);
        if (edge % 5000 == 0)
            journal += markRecord(cycle.front().relay,
                { MarkKind::Failed, QStringLiteral("配線逆"), QStringLiteral("山田"), time });
    }
    return journal;
}

const CheckState &bigCheck()
{
    static const CheckState state = readCheckFile(journalOfAMillionEdges())->state;
    return state;
}

void BM_ReopenCheckOfAMillionEdges(benchmark::State &state)
{
    QTemporaryDir dir;
    const CheckStore store(dir.path());
    test::writeBytes(store.checkFile(QString()), journalOfAMillionEdges());
    for (auto _ : state) {
        const std::optional<CheckState> check = store.read(QString());
        benchmark::DoNotOptimize(check->edgesSeen);
    }
}
BENCHMARK(BM_ReopenCheckOfAMillionEdges)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

void writeSheet(benchmark::State &state, const QString &name)
{
    QTemporaryDir dir;
    const CheckState &check = bigCheck();
    for (auto _ : state)
        writeCheckSheet(dir.filePath(name), check);
}

void BM_WorkbookOfTheCheck(benchmark::State &state)
{
    writeSheet(state, QStringLiteral("check.xlsx"));
}
BENCHMARK(BM_WorkbookOfTheCheck)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

void BM_PdfOfTheCheck(benchmark::State &state)
{
    writeSheet(state, QStringLiteral("check.pdf"));
}
BENCHMARK(BM_PdfOfTheCheck)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

// One cycle's edges (16, or the 160 of a whole window flipping) reaching a check of 2,000
// devices kept by its writer: what the monitor cycle spends.
void BM_CycleShareOfKeepingProgress(benchmark::State &state)
{
    QTemporaryDir dir;
    qint64 now = kStart;
    Checklist checklist(CheckStore(dir.path()), [&] { return now; });
    std::vector<IoListRow> rows;
    for (const ListedDevice &device : ioList())
        rows.push_back({ relayText(device.relay), device.comment });
    checklist.setIoList(rows);
    while (checklist.loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::vector<HistoryEntry> cycles[2];
    for (int index = 0; index < state.range(0); ++index)
        for (const bool on : { false, true })
            cycles[on].push_back({ now, windowRelay(0, index), on ? Change::On : Change::Off, QString() });
    std::size_t cycle = 0;
    for (auto _ : state)
        checklist.noteChanges(cycles[++cycle % 2]);
    checklist.waitWritten();
}
BENCHMARK(BM_CycleShareOfKeepingProgress)
    ->Arg(16)
    ->Arg(kWindowRelays)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3);

} // namespace
} // namespace orvanel

int main(int argc, char **argv)
{
    return orvanel::bench::runWidgetBenchmarks(argc, argv);
}
