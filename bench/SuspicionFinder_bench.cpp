// Finding wiring suspects in a cycle of 160 edges over a record of 1,000,000 edges of a list
// of 2,000 devices (target under 100 µs): the detector alone, and the whole of the cycle's
// way into the check, suspects raised and kept included. The awaited device never moves,
// so every device that changes is a wrong device: the most work the rules can make.
#include "BenchSupport.h"
#include "history/Checklist.h"
#include "history/SuspicionFinder.h"

namespace orvanel {
namespace {

constexpr int kDevices = 2000;
constexpr int kEdges = 1'000'000;
constexpr int kEdgesPerCycle = 160;
constexpr qint64 kStart = 1'800'000'000'000;
constexpr RelayNumber kAwaited = 9999;

RelayNumber listedRelay(int device)
{
    return RelayNumber(device / 16 * 100 + device % 16);
}

// The devices of a cycle: a run of 160 that moves on by 161, so that each cycle meets
// other devices than the last and no group stays together.
std::vector<RelayNumber> cycleRelays(int cycle)
{
    std::vector<RelayNumber> relays;
    for (int edge = 0; edge < kEdgesPerCycle; ++edge)
        relays.push_back(listedRelay((cycle * (kEdgesPerCycle + 1) + edge) % kDevices));
    return relays;
}

void BM_FindSuspectsInACycleOf160Edges(benchmark::State &state)
{
    SuspicionFinder detector;
    detector.setAwaited(kAwaited);
    qint64 time = kStart;
    int cycle = 0;
    for (; cycle * kEdgesPerCycle < kEdges; ++cycle)
        detector.noteCycle(time += 250, cycleRelays(cycle));
    std::vector<std::vector<RelayNumber>> ahead;
    for (int next = 0; next < 100; ++next)
        ahead.push_back(cycleRelays(cycle + next));
    std::size_t next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(detector.noteCycle(time += 250, ahead[next++ % ahead.size()]).size());
}
BENCHMARK(BM_FindSuspectsInACycleOf160Edges)->Unit(benchmark::kMicrosecond)->Repetitions(3);

std::vector<HistoryEntry> cycleEntries(int cycle, qint64 time)
{
    std::vector<HistoryEntry> entries;
    for (const RelayNumber relay : cycleRelays(cycle))
        entries.push_back({ time, relay, (cycle / 12) % 2 == 0 ? Change::On : Change::Off, QString() });
    return entries;
}

void BM_CheckCycleOf160EdgesWithSuspects(benchmark::State &state)
{
    qint64 now = kStart;
    Checklist checklist([&] { return now; });
    std::vector<IoListRow> rows;
    for (int device = 0; device < kDevices; ++device)
        rows.push_back(
            { relayText(listedRelay(device)), QStringLiteral("搬送コンベア%1 原点センサ").arg(device) });
    rows.push_back({ relayText(kAwaited), QStringLiteral("確認中のセンサ") });
    checklist.setIoList(rows);
    checklist.setAwaited(kAwaited);
    int cycle = 0;
    for (; cycle * kEdgesPerCycle < kEdges; ++cycle)
        checklist.noteChanges(cycleEntries(cycle, now += 250));
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<HistoryEntry> entries = cycleEntries(cycle++, now += 250);
        state.ResumeTiming();
        checklist.noteChanges(entries);
    }
    state.counters["suspects"] = double(checklist.state().suspects().size());
}
BENCHMARK(BM_CheckCycleOf160EdgesWithSuspects)->Unit(benchmark::kMicrosecond)->Repetitions(3);

} // namespace
} // namespace orvanel

int main(int argc, char **argv)
{
    return orvanel::bench::runWidgetBenchmarks(argc, argv);
}
