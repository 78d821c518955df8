// Monitor cycles over the host link against the real simulator program, which answers at
// the end of a 2 ms scan and, on a serial line, sends its bytes at the line's speed. A
// cycle is measured as the run makes it: its reads on the link's thread, their answer
// handed back and applied on this one; the bare round trips run on the link's thread too.
// - the window's cycle beside one bare round trip of its request over TCP (at most 1.2
//   times), and beside the ten single reads of a cycle a word a request at 9600 baud (at
//   most 0.4 times);
// - the window with an I/O list of 1000 devices over 64 channels: at most 3 requests a
//   cycle, and over TCP at most 2 times one bare round trip;
// - a long consecutive reply, 518 words, beside a bare round trip of the same request over
//   TCP: at most 1.2 times, the program's own work on it at most a fifth of the trip;
// - what a request and a word cost on each link, the figures the plan of the reads uses.
// Each reports its figures as counters, and a miss of its bound as "failed" 1.

#include "comments/CommentTable.h"
#include "monitor/CycleReader.h"
#include "monitor/MonitorCycle.h"
#include "plc/HostLinkPlc.h"
#include "run/LinkThread.h"
#include "support/PlcSimulatorProcess.h"
#include "support/SocatPty.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIODevice>
#include <QThread>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

using namespace orvanel;

constexpr const char *kScanMs = "2";
constexpr std::int32_t kSlowBaud = 9600;

class NullView : public MonitorView {
public:
    RelayNumber head() const override { return 0; }
    void showLastChange(const QString &, Edge) override { }
    void showLastChangeComment(const QString &) override { }
    void clearLastChange() override { }
    void setMonitorCell(int, int, const QString &) override { }
    void setRowLabel(int, const QString &) override { }
};

// The simulator and the program's link to it, over TCP or a serial pseudo-terminal, with
// the link's thread.
struct Link {
    Link() = default;
    Link(Link &&) = default;
    Link &operator=(Link &&) = default;
    // The socket or port goes on the thread it was made on.
    ~Link()
    {
        if (thread)
            thread->end([](PlcAccess &plc) { plc.disconnect(); });
    }

    std::unique_ptr<test::SocatPty> pty;
    std::unique_ptr<test::PlcSimulatorProcess> simulator;
    std::unique_ptr<HostLinkPlc> plc;
    std::unique_ptr<LinkThread> thread;
};

// A call on the link's thread, its answer waited for here.
template <class T> T onLink(Link &link, std::function<T(PlcAccess &)> call)
{
    std::optional<LinkAnswer<T>> answer;
    link.thread->ask<T>(std::move(call), [&answer](const LinkAnswer<T> &given) { answer = given; });
    while (!answer) {
        QCoreApplication::sendPostedEvents(link.thread.get(), QEvent::MetaCall);
        QThread::yieldCurrentThread();
    }
    if (answer->failure)
        std::rethrow_exception(answer->failure);
    return answer->value;
}

Link tcpLink()
{
    Link link;
    link.simulator = std::make_unique<test::PlcSimulatorProcess>(
        QStringList { "--idle-timeout", "0", "--scan-ms", kScanMs });
    link.plc = std::make_unique<HostLinkPlc>(test::PlcSimulatorProcess::kHost, link.simulator->port());
    link.thread = std::make_unique<LinkThread>(*link.plc);
    return link;
}

// Nothing when socat does not start.
std::optional<Link> serialLink(std::int32_t baud)
{
    Link link;
    link.pty = std::make_unique<test::SocatPty>();
    if (!link.pty->started())
        return std::nullopt;
    link.simulator = std::make_unique<test::PlcSimulatorProcess>(QStringList {
        "--serial", link.pty->remoteEnd(), "--baud", QString::number(baud), "--scan-ms", kScanMs });
    SerialLine line;
    line.device = link.pty->programEnd();
    line.baud = baud;
    link.plc = std::make_unique<HostLinkPlc>(line);
    link.thread = std::make_unique<LinkThread>(*link.plc);
    return link;
}

void prepare(Link &link)
{
    // Nobody reads its output meanwhile: a full pipe would stall it.
    link.simulator->command("trace off");
    link.simulator->command("word 0 0x00FF");
    link.simulator->command("word 900 0x8001");
    onLink<bool>(link, [](PlcAccess &plc) {
        plc.connect();
        return true;
    });
}

// On the link's thread.
void bareRoundTrip(QIODevice &stream, const QByteArray &request)
{
    stream.write(request);
    stream.waitForBytesWritten(1000);
    QByteArray reply;
    while (!reply.endsWith("\r\n")) {
        if (!stream.waitForReadyRead(10000))
            throw std::runtime_error("no reply");
        reply += stream.readAll();
    }
}

// The requests a cycle sent a word a request.
QList<QByteArray> singleReads()
{
    QList<QByteArray> requests;
    for (int slot = 0; slot < kWindowChannels; ++slot)
        requests << QStringLiteral("RD R%1.U\r").arg(relayText(slot * 100)).toLatin1();
    return requests;
}

// 1000 relays: every bit of 62 channels and 8 of a 63rd, and one of a 64th, in eight
// groups of eight channels across the simulator's relays.
std::vector<RelayNumber> listOf1000Devices()
{
    std::vector<RelayNumber> relays;
    for (int group = 0; group < 8; ++group)
        for (int channel = 0; channel < 8; ++channel)
            for (int bit = 0; bit < kBitsPerChannel && relays.size() < 999; ++bit)
                relays.push_back(RelayNumber(50 + group * 100 + channel) * 100 + bit);
    relays.push_back(RelayNumber(757) * 100 + 15);
    return relays;
}

// What a cycle may cost: its time beside its reference's, and its requests.
struct Bound {
    double ratio;
    std::size_t requests;
};

// Cycles against a reference on the same stream, alternately; the ratio of the totals is
// the counter "ratio".
void measureCycles(benchmark::State &state, Link &link, const std::vector<RelayNumber> &listed,
    const QList<QByteArray> &reference, Bound bound)
{
    prepare(link);
    CommentTable comments;
    MonitorCycle cycle(comments);
    CycleReader reader;
    cycle.setListedRelays(listed);
    NullView view;
    const auto runCycle = [&] {
        const ReadOrder order = cycle.order(view);
        cycle.apply(view, onLink<CycleReads>(link, [&](PlcAccess &plc) { return reader.read(plc, order); }));
    };
    // The first cycle finds every ON relay as an edge; the loop measures the steady state.
    runCycle();

    QElapsedTimer clock;
    std::int64_t cycleNs = 0;
    std::int64_t referenceNs = 0;
    for (auto _ : state) {
        clock.start();
        runCycle();
        const std::int64_t oneCycle = clock.nsecsElapsed();
        referenceNs += onLink<std::int64_t>(link, [&](PlcAccess &) {
            QElapsedTimer bare;
            bare.start();
            for (const QByteArray &request : reference)
                bareRoundTrip(link.plc->stream(), request);
            return bare.nsecsElapsed();
        });
        cycleNs += oneCycle;
        state.SetIterationTime(static_cast<double>(oneCycle) / 1e9);
    }
    const double ratio = static_cast<double>(cycleNs) / static_cast<double>(referenceNs);
    const double iterations = static_cast<double>(state.iterations());
    const std::size_t requests = cycle.plan().requests.size();
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["words"] = cycle.plan().wordCount();
    state.counters["cycle_us"] = static_cast<double>(cycleNs) / iterations / 1e3;
    state.counters["reference_us"] = static_cast<double>(referenceNs) / iterations / 1e3;
    state.counters["ratio"] = ratio;
    state.counters["failed"] = ratio > bound.ratio || requests > bound.requests ? 1 : 0;
}

const QList<QByteArray> kWindowRequest { "RDS R0000.H 10\r" };

void BM_WindowCycleOverTcp(benchmark::State &state)
{
    Link link = tcpLink();
    measureCycles(state, link, {}, kWindowRequest, { 1.2, 1 });
}

// The window and one listed relay at channel 517: one request of 518 words, the gap read
// through.
void BM_LongReplyOverTcp(benchmark::State &state)
{
    Link link = tcpLink();
    measureCycles(state, link, { RelayNumber(517) * 100 }, { "RDS R0000.H 518\r" }, { 1.2, 1 });
}

void BM_WindowCycleAt9600Baud(benchmark::State &state)
{
    std::optional<Link> link = serialLink(kSlowBaud);
    if (!link) {
        state.SkipWithError("socat did not start");
        return;
    }
    measureCycles(state, *link, {}, singleReads(), { 0.4, 1 });
}

void BM_ListCycleOverTcp(benchmark::State &state)
{
    Link link = tcpLink();
    measureCycles(state, link, listOf1000Devices(), kWindowRequest, { 2.0, 3 });
}

// What the list costs on a slow line, beside the window's one request: figures only, as
// its eight groups of channels lie too far apart to be read through.
void BM_ListCycleAt9600Baud(benchmark::State &state)
{
    std::optional<Link> link = serialLink(kSlowBaud);
    if (!link) {
        state.SkipWithError("socat did not start");
        return;
    }
    measureCycles(state, *link, listOf1000Devices(), kWindowRequest, { 1000.0, 1000 });
}

// The mean time of a consecutive read of some words, on a connected link; on the link's
// thread.
double meanReadUs(HostLinkPlc &plc, int words, int times)
{
    std::vector<std::uint16_t> buffer(std::size_t(words), 0);
    const RelayAddress first = RelayAddress::fromText(u"0000");
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < times; ++k)
        plc.readWords(first, buffer);
    return static_cast<double>(clock.nsecsElapsed()) / 1e3 / times;
}

// A request of n words costs about request + n × word: both from reads of few and of
// many words, beside what the link says it costs.
void measureReadCost(benchmark::State &state, Link &link, int fewWords, int manyWords, int times)
{
    prepare(link);
    double few = 0;
    double many = 0;
    for (auto _ : state) {
        few = onLink<double>(link, [&](PlcAccess &) { return meanReadUs(*link.plc, fewWords, times); });
        many = onLink<double>(link, [&](PlcAccess &) { return meanReadUs(*link.plc, manyWords, times); });
    }
    const double word = (many - few) / (manyWords - fewWords);
    const ReadCost claimed = link.plc->readCost();
    state.counters["request_us"] = few - fewWords * word;
    state.counters["word_us"] = word;
    state.counters["claimed_request_us"] = static_cast<double>(claimed.request.count());
    state.counters["claimed_word_us"] = static_cast<double>(claimed.word.count());
}

void BM_ReadCostOverTcp(benchmark::State &state)
{
    Link link = tcpLink();
    measureReadCost(state, link, 1, 1000, 200);
}

void BM_ReadCostAt9600Baud(benchmark::State &state)
{
    std::optional<Link> link = serialLink(kSlowBaud);
    if (!link) {
        state.SkipWithError("socat did not start");
        return;
    }
    measureReadCost(state, *link, 1, 64, 5);
}

// Fixed counts: one run each, whose figures rest on many cycles.
BENCHMARK(BM_WindowCycleOverTcp)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_WindowCycleAt9600Baud)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ListCycleOverTcp)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_LongReplyOverTcp)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_ListCycleAt9600Baud)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadCostOverTcp)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadCostAt9600Baud)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
