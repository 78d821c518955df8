// An output held from a phone returns when the page stops keeping it alive: the time from
// the page's last keep-alive to the PLC's answer to the write that returns the output, the
// worst of 100 trials, for each way a hold ends and a PLC answering in 1 ms and in 50 ms.
// The target is 500 ms.
//
// The window's run and phone view run here with monitoring on (its cycles share the link
// with the writes); the page is a WebSocket on loopback, and each way a hold ends is made at
// the socket, as the page's browser would make it:
// - a stopped keep-alive (a finger that lifted with the page's script stopped, a dropped
//   Wi-Fi): nothing more is sent;
// - a hidden page: the page sends its release, then nothing;
// - a closed socket: the WebSocket's close handshake;
// - a killed browser: the connection ends without a close frame, as the system ends the
//   sockets of a process killed (killing a real browser 100 times a case takes minutes).
#include "BenchSupport.h"
#include "LiveBrowsers.h"
#include "history/Checklist.h"
#include "history/HistoryRecorder.h"
#include "plc/RelayAddress.h"
#include "plc/SimulatedPlc.h"
#include "run/OutputTests.h"
#include "run/Run.h"
#include "support/RecordingDialogs.h"
#include "support/TestWindow.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QThread>
#include <QWebSocket>
#include <algorithm>
#include <atomic>
#include <chrono>

namespace orvanel {
namespace {

using Clock = std::chrono::steady_clock;
constexpr RelayNumber kOutput = 500;
constexpr double kTargetMs = 500;

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The simulated PLC answering every call this late, which notes when the output was last
// written back OFF.
class SlowPlc : public SimulatedPlc {
public:
    explicit SlowPlc(int answerMs)
        : answer_(answerMs)
    {
    }
    std::int32_t readDevice(DeviceKind kind, const RelayAddress &relay) override
    {
        QThread::msleep(answer_);
        return SimulatedPlc::readDevice(kind, relay);
    }
    void readWords(const RelayAddress &first, std::span<std::uint16_t> words) override
    {
        QThread::msleep(answer_);
        SimulatedPlc::readWords(first, words);
    }
    void writeDevice(DeviceKind kind, const RelayAddress &relay, std::int32_t value) override
    {
        QThread::msleep(answer_);
        SimulatedPlc::writeDevice(kind, relay, value);
        if (relay.number() != kOutput)
            return;
        output = value;
        if (value == 0)
            returned = nowNs();
    }

    // Read on the bench's thread while the link's writes it.
    std::atomic<std::int32_t> output = 0;
    std::atomic<std::int64_t> returned = 0;

private:
    unsigned long answer_;
};

enum class Ending { StoppedKeepAlive, HiddenPage, ClosedSocket, KilledBrowser };

// A named page of its own pairing.
struct Page {
    explicit Page(LiveServer &server)
    {
        socket = bench::openBrowser(server, received);
        QObject::connect(socket.get(), &QWebSocket::textMessageReceived, [this](const QString &message) {
            if (!message.contains(u"\"refused\""))
                return;
            refused = true;
        });
        send(QStringLiteral(R"({"type":"name","name":"ベンチ"})"));
    }
    void send(const QString &message) { socket->sendTextMessage(message); }
    void output(const char *action)
    {
        send(QStringLiteral(R"({"type":"output","relay":"0500","action":"%1"})")
                 .arg(QLatin1StringView(action)));
    }

    std::unique_ptr<QWebSocket> socket;
    int received = 0;
    bool refused = false;
};

// Sleeps between events rather than spinning, so that the link's thread has the core it
// would have in the program.
void waitFor(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_OutputReturn(benchmark::State &state)
{
    const auto ending = Ending(state.range(0));
    QTemporaryDir dir;
    SlowPlc plc(int(state.range(1)));
    test::RecordingDialogs dialogs;
    test::TestWindow form(plc, dialogs, dir.filePath(QStringLiteral("bench.ini")));
    bench::PhonePages pages(form, dialogs, 0);
    Run &run = form.run();
    const std::vector<IoListRow> rows { { QStringLiteral("0500"), QStringLiteral("バルブ") },
        { QStringLiteral("0001"), QStringLiteral("前進端") } };
    const std::vector<IoDetails> details { { QStringLiteral("出力"), {}, {}, {} },
        { QStringLiteral("入力"), {}, {}, {} } };
    // As an import leaves them, once the window's check is read: the rows in the comment
    // table, the types with the check.
    waitFor([&] { return !run.history().checklist().loading(); });
    CommentTable &table = run.commentTable();
    table.setRowCount(int(rows.size()) + 1);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        table.setCell(0, int(row) + 1, rows[row].device);
        table.setCell(1, int(row) + 1, rows[row].comment);
    }
    run.refreshIoList();
    run.history().checklist().importList(rows, details, ListImport {});
    plc.connect();
    form.fireMonitorTimer(); // monitoring on: its cycles go on by themselves from here
    run.outputTests().enable(QStringLiteral("ベンチ"));

    auto page = std::make_unique<Page>(pages.view.server());
    double worst = 0;
    for (auto _ : state) {
        // Held: ON in the PLC; a write refused past its bound a second is asked again.
        waitFor([&] { return plc.output == 0 && !run.outputTests().testing(); });
        for (;;) {
            page->refused = false;
            page->output("hold");
            waitFor([&] { return plc.output == 1 || page->refused; });
            if (!page->refused)
                break;
            // The bound counts writes in each second of the clock: the next one takes it.
            QThread::msleep(1010 - QDateTime::currentMSecsSinceEpoch() % 1000);
        }
        page->output("keep");
        const std::int64_t lastKeepAlive = nowNs();
        plc.returned = 0;
        switch (ending) {
        case Ending::StoppedKeepAlive:
            break;
        case Ending::HiddenPage:
            page->output("release");
            break;
        case Ending::ClosedSocket:
            page->socket->close();
            break;
        case Ending::KilledBrowser:
            page->socket->abort();
            break;
        }
        waitFor([&] { return plc.returned != 0; });
        const double ms = double(plc.returned - lastKeepAlive) / 1e6;
        state.SetIterationTime(ms / 1000);
        worst = std::max(worst, ms);
        if (ending == Ending::ClosedSocket || ending == Ending::KilledBrowser)
            page = std::make_unique<Page>(pages.view.server());
    }
    state.counters["worst_ms"] = worst;
    if (worst > kTargetMs)
        state.SkipWithError("an output returned later than 500 ms after the last keep-alive");
}
BENCHMARK(BM_OutputReturn)
    ->ArgNames({ "ending", "plc_ms" })
    ->ArgsProduct({ { int(Ending::StoppedKeepAlive), int(Ending::HiddenPage), int(Ending::ClosedSocket),
                        int(Ending::KilledBrowser) },
        { 1, 50 } })
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvanel

int main(int argc, char **argv)
{
    return orvanel::bench::runWidgetBenchmarks(argc, argv);
}
