// Days of monitoring in little time: the window's 160 relays and an I/O list of 200 more
// outside it, every one of them changing every cycle (360 changes a cycle), the record, the
// chart's traces, the check and its journal, and 16 phone pages, through simulated hours of
// a cycle every 250 ms, run as fast as the machine allows. ORVANEL_SOAK_HOURS sets the
// simulated hours (24 by default). It reports:
// - rss_per_change: bytes of resident memory per recorded change before the caps (from a
//   warm-up until the record holds 900,000 entries);
// - rss_per_hour: bytes of resident memory gained per simulated hour once every cap is
//   reached (from the second simulated hour on); target under 1 MB;
// - cpu_us_before, cpu_us_after: the process's CPU per cycle in those two stretches; the
//   target is the same before and after, at most a quarter more;
// - failed: 1 when a target is missed or a page was dropped.
#include "BenchSupport.h"
#include "LiveBrowsers.h"
#include "app/LiveView.h"
#include "plc/SimulatedPlc.h"
#include "support/RecordingDialogs.h"
#include "support/TestWindow.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWebSocket>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

namespace orvanel {
namespace {

constexpr int kCycleMs = 250;
constexpr int kCyclesAnHour = 3600 * 1000 / kCycleMs;
constexpr int kListedChannels = 13; // 200 relays: twelve channels and eight bits of a 13th
constexpr RelayNumber kListFirst = 10000;
constexpr int kBrowsers = 16;

double residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toDouble() * double(sysconf(_SC_PAGESIZE));
}

double cpuMicroseconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto us = [](const timeval &time) { return double(time.tv_sec) * 1e6 + double(time.tv_usec); };
    return us(usage.ru_utime) + us(usage.ru_stime);
}

void listDevices(CommentTable &table)
{
    table.setRowCount(1 + kWindowRelays + 200);
    int row = 1;
    for (int index = 0; index < kWindowRelays; ++index, ++row) {
        table.setCell(0, row, relayText(windowRelay(0, index)));
        table.setCell(1, row, QStringLiteral("窓 %1").arg(index));
    }
    for (int index = 0; index < 200; ++index, ++row) {
        table.setCell(0, row,
            relayText(kListFirst + RelayNumber(index / kBitsPerChannel) * 100 + index % kBitsPerChannel));
        table.setCell(1, row, QStringLiteral("リスト %1").arg(index));
    }
}

void flipAll(SimulatedPlc &plc, bool on)
{
    for (int slot = 0; slot < kWindowChannels; ++slot)
        plc.setWord(RelayNumber(slot) * 100, on ? 0xFFFF : 0);
    for (int channel = 0; channel < kListedChannels; ++channel)
        plc.setWord(kListFirst + RelayNumber(channel) * 100, on ? 0xFFFF : 0);
}

// A point of the soak: resident memory, CPU so far, changes recorded so far.
struct Mark {
    double rss = 0;
    double cpuUs = 0;
    double changes = 0;
    double cycles = 0;
};

void BM_Soak(benchmark::State &state)
{
    const int hours = qEnvironmentVariableIsSet("ORVANEL_SOAK_HOURS")
        ? std::max(2, qEnvironmentVariableIntValue("ORVANEL_SOAK_HOURS"))
        : int(state.range(0));
    QTemporaryDir dir;
    SimulatedPlc plc;
    test::RecordingDialogs dialogs;
    test::TestWindow form(plc, dialogs, dir.filePath(QStringLiteral("bench.ini")));
    listDevices(form.commentTable());
    form.refreshIoList();
    bench::PhonePages pages(form, dialogs, kBrowsers);
    LiveView &view = pages.view;
    int &received = pages.received;
    plc.connect();
    form.ui.openButton->click();

    const HistoryRecord &record = form.history().record();
    double changes = 0;
    const auto mark = [&](int cycle) {
        return Mark { residentBytes(), cpuMicroseconds(), changes, double(cycle) };
    };
    Mark warm;
    Mark beforeCaps;
    Mark afterCaps;
    const int cycles = hours * kCyclesAnHour;
    bool on = false;
    for (auto _ : state) {
        for (int cycle = 0; cycle < cycles && view.server().browserCount() == kBrowsers; ++cycle) {
            flipAll(plc, on = !on);
            // Each cycle its own moment in the record.
            const qint64 started = QDateTime::currentMSecsSinceEpoch();
            form.fireMonitorTimer();
            changes += kWindowRelays + 200;
            const int before = received;
            bench::processEventsUntil(
                [&] { return received >= before + kBrowsers || view.server().browserCount() < kBrowsers; });
            while (QDateTime::currentMSecsSinceEpoch() == started)
                QCoreApplication::processEvents();
            if (cycle == 100)
                warm = mark(cycle);
            if (beforeCaps.cycles == 0 && record.size() >= 900'000)
                beforeCaps = mark(cycle);
            if (cycle == kCyclesAnHour)
                afterCaps = mark(cycle);
        }
    }
    const Mark end = mark(cycles);
    const double perChange = (beforeCaps.rss - warm.rss) / (beforeCaps.changes - warm.changes);
    const double perHour = (end.rss - afterCaps.rss) / (hours - 1);
    const double cpuBefore = (beforeCaps.cpuUs - warm.cpuUs) / (beforeCaps.cycles - warm.cycles);
    const double cpuAfter = (end.cpuUs - afterCaps.cpuUs) / (end.cycles - afterCaps.cycles);
    state.counters["hours"] = hours;
    state.counters["rss_per_change"] = perChange;
    state.counters["rss_per_hour"] = perHour;
    state.counters["rss_mb_end"] = end.rss / 1e6;
    state.counters["cpu_us_before"] = cpuBefore;
    state.counters["cpu_us_after"] = cpuAfter;
    state.counters["pages"] = view.server().browserCount();
    state.counters["failed"]
        = perHour >= 1e6 || cpuAfter > 1.25 * cpuBefore || view.server().browserCount() < kBrowsers ? 1 : 0;
}
BENCHMARK(BM_Soak)->Arg(24)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace orvanel

int main(int argc, char **argv)
{
    return orvanel::bench::runWidgetBenchmarks(argc, argv);
}
