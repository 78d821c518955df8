// The phone view's costs on loopback, browsers in this process:
// - BM_EdgeToBrowser: from a cycle's change handed to the server to the message read by a
//   browser (the page must show it within 100 ms of the cycle);
// - BM_WindowCycleWith16Browsers: a window cycle with every relay at an edge, a
//   10,000-row comment table and 16 browsers connected, its beat included; set against
//   BM_WindowCycleAllEdges of MonitorCycle_bench, the same cycle without browsers;
// - BM_PublishCycleTo16Browsers: the server's own share of such a cycle, 160 changes and a
//   beat queued to 16 browsers.
#include "BenchSupport.h"
#include "LiveBrowsers.h"
#include "app/LiveView.h"
#include "plc/SimulatedPlc.h"
#include "serve/LiveServer.h"
#include "support/RecordingDialogs.h"
#include "support/TestWindow.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWebSocket>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace orvanel {
namespace {

using bench::openBrowser;
using bench::processEventsUntil;

void BM_EdgeToBrowser(benchmark::State &state)
{
    LiveServer server;
    server.listen(QHostAddress::LocalHost, 0);
    int received = 0;
    const auto browser = openBrowser(server, received);
    const LiveChange change { 0, QStringLiteral("0003"), LiveChange::Kind::On, QStringLiteral("非常停止") };
    for (auto _ : state) {
        const int before = received;
        server.publishChanges({ &change, 1 });
        processEventsUntil([&] { return received > before; });
    }
}
BENCHMARK(BM_EdgeToBrowser)->Unit(benchmark::kMicrosecond);

void BM_PublishCycleTo16Browsers(benchmark::State &state)
{
    LiveServer server;
    server.listen(QHostAddress::LocalHost, 0);
    int received = 0;
    std::vector<std::unique_ptr<QWebSocket>> browsers;
    for (int i = 0; i < 16; ++i)
        browsers.push_back(openBrowser(server, received));
    std::vector<LiveChange> changes;
    for (int relay = 0; relay < 160; ++relay)
        changes.push_back(
            { 0, relayText(relay), LiveChange::Kind::On, QStringLiteral("コメント %1").arg(relay) });
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        state.ResumeTiming();
        server.publishChanges(changes);
        server.publishBeat();
    }
}
BENCHMARK(BM_PublishCycleTo16Browsers)->Unit(benchmark::kMicrosecond);

void fillComments(CommentTable &table, int rows)
{
    table.setRowCount(rows + 1);
    for (int row = 1; row <= rows; ++row) {
        table.setCell(0, row, relayText(RelayNumber(row - 1) / 16 * 100 + (row - 1) % 16));
        table.setCell(1, row, QStringLiteral("コメント %1").arg(row));
    }
}

void BM_WindowCycleWith16Browsers(benchmark::State &state)
{
    QTemporaryDir dir;
    SimulatedPlc plc;
    test::RecordingDialogs dialogs;
    test::TestWindow form(plc, dialogs, dir.filePath(QStringLiteral("bench.ini")));
    fillComments(form.commentTable(), 10'000);
    bench::PhonePages pages(form, dialogs, 16);
    LiveView &view = pages.view;
    plc.connect();
    bool on = false;
    for (auto _ : state) {
        state.PauseTiming();
        on = !on;
        for (int slot = 0; slot < kWindowChannels; ++slot)
            plc.setWord(slot * 100, on ? 0xFFFF : 0);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(); // the browsers read what the last cycle sent
        state.ResumeTiming();
        form.fireMonitorTimer(); // its beat follows the cycle
    }
    state.counters["browsers"] = view.server().browserCount();
}
BENCHMARK(BM_WindowCycleWith16Browsers)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvanel

int main(int argc, char **argv)
{
    return orvanel::bench::runWidgetBenchmarks(argc, argv);
}
