// The window while the voice speaks: the real espeak-ng voice on its own thread, playing
// in real time, and the window running its monitor cycles on the simulated PLC's demo with
// speech on, so that it announces an edge every second or so.
// - BM_ZeroTimerRoundTripWhileSpeaking: the time a zero timer takes to come round on the
//   window's thread, the latency of every click, repaint and phone message. Target: < 5 ms.
// - BM_RemoteCpuWhileSpeaking: "CPU" sent by the remote unit on a real pseudo-terminal
//   until its reply is back. Target: < 50 ms.
// - BM_EndOnSigtermWhileSpeaking: a real child process of the program's run, with a voice
//   that takes a second, from SIGTERM in the middle of an announcement until it has ended
//   (exit status 0, settings written). Target: < 100 ms.
// The medians and the slowest of each are printed at the end with their targets.
#include "BenchSupport.h"
#include "plc/SimulatedPlc.h"
#include "speech/Announcer.h"
#include "speech/EspeakVoice.h"
#include "support/ProgramProcess.h"
#include "support/RecordingDialogs.h"
#include "support/SocatPty.h"
#include "support/TempFiles.h"
#include "support/TestWindow.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orvanel {
namespace {

// Each write returns once its samples would have been heard, as on a sound card.
class RealTimeOutput : public PcmOutput {
public:
    void open(int sampleRate) override { sampleRate_ = sampleRate; }
    void write(const std::int16_t *, std::size_t count) override
    {
        std::this_thread::sleep_for(std::chrono::microseconds(count * 1'000'000 / std::size_t(sampleRate_)));
    }
    void finish() override { }
    void close() noexcept override { }

private:
    int sampleRate_ = 1;
};

// The voice, and whether it is speaking right now.
class WatchedVoice : public Voice {
public:
    explicit WatchedVoice(std::unique_ptr<Voice> voice)
        : voice_(std::move(voice))
    {
    }
    QString spokenComment(const QString &comment) const override { return voice_->spokenComment(comment); }
    void speak(const QString &text) override
    {
        speaking = true;
        voice_->speak(text);
        speaking = false;
    }
    void silence() noexcept override { voice_->silence(); }

    std::atomic<bool> speaking = false;

private:
    std::unique_ptr<Voice> voice_;
};

void runEventsFor(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Settings whose only port is the line's end.
QString settingsWithPort(const QTemporaryDir &folder, const test::SocatPty &line)
{
    const QString path = folder.filePath(QStringLiteral("orvanel.ini"));
    test::writeBytes(path, "[Ports]\nCOM1=" + line.programEnd().toUtf8() + "\n");
    return path;
}

// The window speaking on the demo, its remote link on a pseudo-terminal.
struct SpeakingWindow {
    SpeakingWindow()
    {
        window.show();
        window.ui.portList->setCurrentIndex(0);
        window.ui.modelList->setCurrentIndex(0);
        window.ui.speechCheck->setChecked(true);
        window.ui.speakCommentCheck->setChecked(true);
        window.ui.openButton->click();
        remote = ::open(QFile::encodeName(line.remoteEnd()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }
    ~SpeakingWindow()
    {
        if (remote >= 0)
            ::close(remote);
    }

    void waitUntilSpeaking() const
    {
        while (!voice->speaking)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    QTemporaryDir folder;
    test::SocatPty line;
    SimulatedPlc plc { true };
    test::RecordingDialogs dialogs;
    WatchedVoice *voice = new WatchedVoice(std::make_unique<EspeakVoice>(std::make_unique<RealTimeOutput>()));
    Announcer announcer { std::unique_ptr<Voice>(voice) };
    test::TestWindow window { plc, dialogs, announcer, settingsWithPort(folder, line) };
    int remote = -1;
};

std::map<std::string, std::vector<double>> samples; // milliseconds

void record(benchmark::State &state, const char *name, double ms)
{
    state.SetIterationTime(ms / 1000);
    samples[name].push_back(ms);
}

void BM_ZeroTimerRoundTripWhileSpeaking(benchmark::State &state)
{
    SpeakingWindow speaking;
    for (auto _ : state) {
        speaking.waitUntilSpeaking();
        QElapsedTimer roundTrip;
        bool cameRound = false;
        roundTrip.start();
        QTimer::singleShot(0, &speaking.window, [&] { cameRound = true; });
        while (!cameRound)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        record(state, "zero-timer round trip", double(roundTrip.nsecsElapsed()) / 1e6);
        runEventsFor(10); // the samples spread over the announcement and the cycles
    }
    if (!speaking.dialogs.nothingShown())
        state.SkipWithError("the window reported a failure");
}
BENCHMARK(BM_ZeroTimerRoundTripWhileSpeaking)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

void BM_RemoteCpuWhileSpeaking(benchmark::State &state)
{
    SpeakingWindow speaking;
    if (!speaking.line.started() || speaking.remote < 0) {
        state.SkipWithError("no pseudo-terminal pair");
        return;
    }
    for (auto _ : state) {
        speaking.waitUntilSpeaking();
        QElapsedTimer answer;
        answer.start();
        if (::write(speaking.remote, "CPU\r\n", 5) != 5) {
            state.SkipWithError("the remote unit cannot write");
            return;
        }
        QByteArray reply;
        char buffer[64];
        while (!reply.endsWith("\r\n") && answer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            for (ssize_t got; (got = ::read(speaking.remote, buffer, sizeof buffer)) > 0;)
                reply.append(buffer, got);
        }
        record(state, "remote CPU reply", double(answer.nsecsElapsed()) / 1e6);
        if (reply != "KV-7000\r\n") {
            state.SkipWithError("a wrong reply");
            return;
        }
        runEventsFor(50);
    }
}
BENCHMARK(BM_RemoteCpuWhileSpeaking)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_EndOnSigtermWhileSpeaking(benchmark::State &state)
{
    for (auto _ : state) {
        const test::SocatPty line;
        test::ProgramProcess program(QStringLiteral(ORVANEL_SPEAKING_PROGRAM_PATH));
        test::writeBytes(program.settingsPath(), "[Ports]\nCOM1=" + line.programEnd().toUtf8() + "\n");
        program.start();
        if (!program.waitForLog(QStringLiteral("speaking"), 30000)) {
            state.SkipWithError("the program does not speak");
            return;
        }
        QElapsedTimer ending;
        ending.start();
        program.sendSignal(SIGTERM);
        if (!program.waitForEnd(5000) || program.exitCode() != 0) {
            state.SkipWithError("the program did not end as after a close");
            return;
        }
        record(state, "end on SIGTERM", double(ending.nsecsElapsed()) / 1e6);
    }
}
BENCHMARK(BM_EndOnSigtermWhileSpeaking)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void printVerdict()
{
    const std::map<std::string, double> targets { { "zero-timer round trip", 5 }, { "remote CPU reply", 50 },
        { "end on SIGTERM", 100 } };
    for (auto &[name, values] : samples) {
        std::sort(values.begin(), values.end());
        const double median = values[values.size() / 2];
        const double target = targets.at(name);
        std::cout << name << " while speaking: median " << median << " ms, slowest " << values.back()
                  << " ms (target < " << target << " ms)" << (median < target ? "  met" : "  MISSED") << '\n';
    }
}

} // namespace
} // namespace orvanel

int main(int argc, char **argv)
{
    return orvanel::bench::runWidgetBenchmarks(argc, argv, orvanel::printVerdict);
}
