// One monitor cycle over the host link (ten channel-word reads from the real simulator
// program) beside ten bare round trips of the same requests on the same stream: what the
// program adds to the link's own time. Over TCP on loopback, and over a serial
// pseudo-terminal pair at 115200 baud.

#include "comments/CommentTable.h"
#include "monitor/MonitorCycle.h"
#include "plc/HostLinkPlc.h"
#include "support/PlcSimulatorProcess.h"
#include "support/SocatPty.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIODevice>
#include <benchmark/benchmark.h>

namespace {

using namespace orvanel;

constexpr double kAllowedRatio = 1.2;

class NullView : public MonitorView {
public:
    RelayNumber head() const override { return 0; }
    void showLastChange(const QString &, Edge) override { }
    void showLastChangeComment(const QString &) override { }
    void clearLastChange() override { }
    void setMonitorCell(int, int, const QString &) override { }
    void setRowLabel(int, const QString &) override { }
};

void bareRoundTrip(QIODevice &stream, const QByteArray &request)
{
    stream.write(request);
    stream.waitForBytesWritten(1000);
    QByteArray reply;
    while (!reply.endsWith("\r\n")) {
        if (!stream.waitForReadyRead(1000))
            throw std::runtime_error("no reply");
        reply += stream.readAll();
    }
}

void prepare(test::PlcSimulatorProcess &simulator)
{
    simulator.command("trace off"); // nobody reads its output meanwhile: a full pipe would stall it
    simulator.command("word 0 0x00FF");
    simulator.command("word 900 0x8001");
}

// Cycles against bare round trips, alternately, on one connected PLC; the ratio of the
// totals is the counter "ratio".
void measureCycles(benchmark::State &state, HostLinkPlc &plc)
{
    plc.connect();
    CommentTable comments;
    MonitorCycle cycle(plc, comments);
    NullView view;
    QList<QByteArray> requests;
    for (int slot = 0; slot < kWindowChannels; ++slot)
        requests << QStringLiteral("RD R%1.U\r").arg(relayText(slot * 100)).toLatin1();

    // The first cycle finds every ON relay as an edge; the loop measures the steady state.
    cycle.run(view);

    QElapsedTimer clock;
    std::int64_t cycleNs = 0;
    std::int64_t bareNs = 0;
    for (auto _ : state) {
        clock.start();
        cycle.run(view);
        const std::int64_t oneCycle = clock.nsecsElapsed();
        clock.start();
        for (const QByteArray &request : requests)
            bareRoundTrip(plc.stream(), request);
        bareNs += clock.nsecsElapsed();
        cycleNs += oneCycle;
        state.SetIterationTime(static_cast<double>(oneCycle) / 1e9);
    }
    const double ratio = static_cast<double>(cycleNs) / static_cast<double>(bareNs);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["cycle_us"] = static_cast<double>(cycleNs) / iterations / 1e3;
    state.counters["bare10_us"] = static_cast<double>(bareNs) / iterations / 1e3;
    state.counters["ratio"] = ratio;
    if (ratio >= kAllowedRatio)
        state.SkipWithError(
            ("a cycle takes " + std::to_string(ratio) + " times ten bare round trips").c_str());
}

void BM_MonitorCycleOverLoopback(benchmark::State &state)
{
    test::PlcSimulatorProcess simulator({ "--idle-timeout", "0" });
    prepare(simulator);
    HostLinkPlc plc(test::PlcSimulatorProcess::kHost, simulator.port());
    measureCycles(state, plc);
}

void BM_MonitorCycleOverSerialPty(benchmark::State &state)
{
    test::SocatPty pty;
    if (!pty.started()) {
        state.SkipWithError("socat did not start");
        return;
    }
    test::PlcSimulatorProcess simulator({ "--serial", pty.remoteEnd(), "--baud", "115200" });
    prepare(simulator);
    SerialLine line;
    line.device = pty.programEnd();
    line.baud = 115200;
    HostLinkPlc plc(line);
    measureCycles(state, plc);
}

// A fixed count: one run, whose ratio rests on many cycles.
BENCHMARK(BM_MonitorCycleOverLoopback)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_MonitorCycleOverSerialPty)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
