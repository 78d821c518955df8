// The window's event loop while the PLC link is slow or gone, with the real window on the
// host link:
// - BM_PlcAnswersIn900ms: the simulator answers every request after 900 ms;
// - BM_ConnectHangs: OPEN to a PLC whose connect hangs (a listening socket whose backlog is
//   full and never accepted: no refusal, just silence, as behind a pulled cable);
// - BM_ReconnectsToAHangingPlc: with [PLC] Reconnect=1 the monitored PLC vanishes and its
//   address hangs; the link is tried again every 2 s.
// A probe thread posts an event to the window's thread every 5 ms; the time until the
// window handles it is what a click, a repaint or a remote line meets at that moment. The
// counters give its median, 99th percentile and maximum over each run. Target: p99 at most
// 20 ms in each case.
// - BM_EndOnSigtermUnderABusyLink: the program's own run in a child process, monitoring a
//   PLC that answers after 900 ms, from SIGTERM until it has ended with its settings
//   written (exit status 0). Target: within 1 s.
#include "BenchSupport.h"
#include "core/IniFile.h"
#include "plc/PlcLink.h"
#include "support/HangingListener.h"
#include "support/PlcSimulatorProcess.h"
#include "support/ProgramProcess.h"
#include "support/RecordingDialogs.h"
#include "support/TempFiles.h"
#include "support/TestWindow.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <map>
#include <thread>
#include <vector>

namespace orvanel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTargetMs = 20;

// Posts an event to the window's thread every 5 ms and keeps how long each waited.
class LoopProbe {
public:
    explicit LoopProbe(QObject &onWindowThread)
        : target_(onWindowThread)
        , thread_([this] { post(); })
    {
    }
    ~LoopProbe() { stop(); }
    LoopProbe(const LoopProbe &) = delete;
    LoopProbe &operator=(const LoopProbe &) = delete;

    void stop()
    {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
        // What is still on its way is handled before the figures are taken.
        QCoreApplication::processEvents();
    }
    // Milliseconds, sorted.
    std::vector<double> waits()
    {
        std::sort(waits_.begin(), waits_.end());
        return waits_;
    }

private:
    void post()
    {
        while (running_) {
            const Clock::time_point posted = Clock::now();
            QMetaObject::invokeMethod(
                &target_,
                [this, posted] {
                    waits_.push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - posted).count());
                },
                Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    QObject &target_;
    std::atomic<bool> running_ = true;
    std::vector<double> waits_; // on the window's thread
    std::thread thread_;
};

// The window's event loop as the program runs it.
void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The window on the host link to a port, a model chosen, as a user sets it up.
struct HostLinkWindow {
    explicit HostLinkWindow(quint16 port)
    {
        test::writeBytes(settingsPath,
            QStringLiteral("[PLC]\nLink=hostlink\nHost=%1\nPort=%2\n[Ports]\nCOM1=%3/no-such-port\n")
                .arg(test::PlcSimulatorProcess::kHost)
                .arg(port)
                .arg(folder.path())
                .toUtf8());
        plc = createPlcAccess(IniFile(settingsPath));
        form = std::make_unique<test::TestWindow>(*plc, dialogs, settingsPath);
        form->ui.modelList->setCurrentIndex(0);
        form->dontWaitForTheLink();
    }
    // OPEN from within the event loop, as a click comes.
    void clickOpenSoon() const { QTimer::singleShot(50, form->ui.openButton, &QPushButton::click); }

    QTemporaryDir folder;
    QString settingsPath = folder.filePath(QStringLiteral("orvanel.ini"));
    test::RecordingDialogs dialogs;
    std::unique_ptr<PlcAccess> plc;
    std::unique_ptr<test::TestWindow> form;
};

std::map<std::string, std::vector<double>> figures; // the p99 of each run, milliseconds

void report(benchmark::State &state, LoopProbe &probe, const char *name)
{
    probe.stop();
    const std::vector<double> waits = probe.waits();
    if (waits.empty()) {
        state.SkipWithError("no sample");
        return;
    }
    const auto at = [&](double share) { return waits[std::size_t(share * double(waits.size() - 1))]; };
    state.counters["median_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = waits.back();
    state.counters["samples"] = double(waits.size());
    figures[name].push_back(at(0.99));
}

void BM_PlcAnswersIn900ms(benchmark::State &state)
{
    for (auto _ : state) {
        test::PlcSimulatorProcess simulator;
        HostLinkWindow window(simulator.port());
        window.form->ui.openButton->click();
        runEventsFor(600);
        simulator.command("trace off");
        simulator.command("delay 900");
        runEventsFor(1200); // the cycle under way ends
        LoopProbe probe(*window.form);
        runEventsFor(6000);
        report(state, probe, "PLC answering in 900 ms");
    }
}
BENCHMARK(BM_PlcAnswersIn900ms)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ConnectHangs(benchmark::State &state)
{
    for (auto _ : state) {
        const test::HangingListener hanging;
        HostLinkWindow window(hanging.port());
        LoopProbe probe(*window.form);
        window.clickOpenSoon();
        runEventsFor(4000); // the connect gives up after 3 s
        report(state, probe, "connect hanging");
    }
}
BENCHMARK(BM_ConnectHangs)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ReconnectsToAHangingPlc(benchmark::State &state)
{
    for (auto _ : state) {
        test::PlcSimulatorProcess simulator;
        const quint16 port = simulator.port();
        HostLinkWindow window(port);
        window.form->setReconnect(true);
        window.form->ui.openButton->click();
        runEventsFor(600);
        simulator.kill();
        const test::HangingListener hanging(port);
        LoopProbe probe(*window.form);
        runEventsFor(8000);
        report(state, probe, "reconnecting to a hanging PLC");
    }
}
BENCHMARK(BM_ReconnectsToAHangingPlc)->Iterations(1)->Unit(benchmark::kSecond);

// The program ends on SIGTERM at a random moment of its cycles.
void BM_EndOnSigtermUnderABusyLink(benchmark::State &state)
{
    std::vector<double> ends;
    int unwritten = 0;
    for (auto _ : state) {
        test::PlcSimulatorProcess simulator({ "--idle-timeout", "0" });
        simulator.command("trace off");
        simulator.command("delay 900");
        test::ProgramProcess program(QStringLiteral(ORVANEL_SPEAKING_PROGRAM_PATH));
        test::writeBytes(program.settingsPath(),
            QStringLiteral("[PLC]\nLink=hostlink\nHost=%1\nPort=%2\n[Ports]\nCOM1=%3/no-such-port\n")
                .arg(test::PlcSimulatorProcess::kHost)
                .arg(simulator.port())
                .arg(program.folder())
                .toUtf8());
        program.start();
        QThread::msleep(3000 + QRandomGenerator::global()->bounded(1000));
        QElapsedTimer ending;
        ending.start();
        program.sendSignal(SIGTERM);
        if (!program.waitForEnd(5000)) {
            state.SkipWithError("the program did not end");
            return;
        }
        const double ms = double(ending.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        ends.push_back(ms);
        if (program.exitCode() != 0 || !test::readBytes(program.settingsPath()).contains("PLCIndex=0"))
            ++unwritten;
    }
    std::sort(ends.begin(), ends.end());
    state.counters["median_ms"] = ends[ends.size() / 2];
    state.counters["max_ms"] = ends.back();
    state.counters["unwritten"] = unwritten;
    std::cout << "end on SIGTERM under a busy link: median " << ends[ends.size() / 2] << " ms, slowest "
              << ends.back() << " ms, " << unwritten << " of " << ends.size()
              << " without their settings (target: within 1000 ms, settings written)"
              << (ends.back() <= 1000 && unwritten == 0 ? "  met" : "  MISSED") << '\n';
}
BENCHMARK(BM_EndOnSigtermUnderABusyLink)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void printVerdict()
{
    for (const auto &[name, values] : figures) {
        const double worst = *std::max_element(values.begin(), values.end());
        std::cout << name << ": event loop p99 " << worst << " ms (target <= " << kTargetMs << " ms)"
                  << (worst <= kTargetMs ? "  met" : "  MISSED") << '\n';
    }
}

} // namespace
} // namespace orvanel

int main(int argc, char **argv)
{
    return orvanel::bench::runWidgetBenchmarks(argc, argv, orvanel::printVerdict);
}
