// Opening the comment tab with a comment file of one 50 MB line loaded. Targets: under
// 100 ms, and the process's peak memory, loading included, under three times the file's
// size; both are printed at the end.
#include "BenchSupport.h"
#include "comments/CommentFile.h"
#include "plc/SimulatedPlc.h"
#include "support/RecordingDialogs.h"
#include "support/TestWindow.h"

#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <sys/resource.h>

namespace orvanel {
namespace {

constexpr qint64 kLineBytes = qint64 { 50 } * 1024 * 1024;

// The file is written in pieces, so that making it does not count towards the peak.
QString writeHugeCommentFile(const QTemporaryDir &dir)
{
    const QString fileName = dir.filePath(QStringLiteral("huge.csv"));
    QFile file(fileName);
    // The piece is a whole number of the six-byte sequence, 174,762 repeats or 1,048,572 bytes, so
    // joining pieces never cuts the sequence.
    const QByteArray piece = QByteArray("\x83\x82\x81\x5b\x83\x5e").repeated(1024 * 1024 / 6);
    if (!file.open(QIODevice::WriteOnly) || file.write("0500,") != 5)
        throw std::runtime_error("cannot write the fixture");
    // Stops before a piece would pass kLineBytes: 50 pieces fit, 52,428,600 bytes, and with the
    // five-byte start and the line end the file has 52,428,607.
    for (qint64 written = 0; written + piece.size() <= kLineBytes; written += piece.size())
        if (file.write(piece) != piece.size())
            throw std::runtime_error("cannot write the fixture");
    file.write("\r\n");
    return fileName;
}

struct Fixture {
    Fixture()
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        fileName = writeHugeCommentFile(dir);
        window
            = std::make_unique<test::TestWindow>(plc, dialogs, dir.filePath(QStringLiteral("orvanel.ini")));
        window->show();
        QApplication::processEvents();
        readCommentFile(window->commentTable(), fileName);
        QApplication::processEvents();
    }
    qint64 fileBytes() const { return QFile(fileName).size(); }

    // Members are destroyed in reverse order: the window goes first, then the dialogs and the PLC
    // it was built with, and the folder with the file last.
    QTemporaryDir dir;
    QString fileName;
    SimulatedPlc plc;
    test::RecordingDialogs dialogs;
    std::unique_ptr<test::TestWindow> window;
};

// Made and destroyed in main, while the application lives.
std::unique_ptr<Fixture> theFixture;

Fixture &fixture()
{
    // The first call comes from the benchmark before its timed loop, so writing and loading the
    // file are not timed; later repetitions reuse the same window.
    if (!theFixture)
        theFixture = std::make_unique<Fixture>();
    return *theFixture;
}

void BM_OpenCommentTabWithHugeComment(benchmark::State &state)
{
    test::TestWindow &window = *fixture().window;
    for (auto _ : state) {
        // Going back to the other tab, with the events this causes, is kept out of the measured
        // time.
        state.PauseTiming();
        window.ui.tabs->setCurrentWidget(window.ui.ioTab);
        QApplication::processEvents();
        state.ResumeTiming();
        window.ui.tabs->setCurrentWidget(window.ui.commentTab);
        // repaint() paints at once, where update() would only schedule it, so the time includes
        // drawing the grid.
        window.ui.commentGrid->viewport()->repaint();
        QApplication::processEvents();
    }
    if (window.ui.commentGrid->model()->index(0, 1).data().toString().size() > 1001)
        state.SkipWithError("the comment is shown whole");
}
BENCHMARK(BM_OpenCommentTabWithHugeComment)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void printVerdict(const std::map<std::string, double> &ms)
{
    // There is no median when a filter left the benchmark out; returning here also keeps fixture()
    // from building the window just for the file size.
    const auto found = ms.find("BM_OpenCommentTabWithHugeComment");
    if (found == ms.end())
        return;
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, as the highest value of the process's life, so the
    // loading counts: 102,400 becomes 100 MB, about 2 x the file.
    const double peakMb = double(usage.ru_maxrss) / 1024;
    const double fileMb = double(fixture().fileBytes()) / (1024 * 1024);
    std::cout << "opening the comment tab: " << found->second << " ms (target < 100 ms)"
              << (found->second < 100 ? "  met" : "  MISSED") << '\n'
              << "peak memory: " << peakMb << " MB for a " << fileMb << " MB file, " << peakMb / fileMb
              << " x (target < 3)" << (peakMb < 3 * fileMb ? "  met" : "  MISSED") << '\n';
}

} // namespace
} // namespace orvanel

int main(int argc, char **argv)
{
    // Set before the application is constructed, which is when Qt chooses its platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    orvanel::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Before the reset, since the verdict reads the size of the file in the fixture's temporary
    // folder.
    orvanel::printVerdict(reporter.milliseconds);
    orvanel::theFixture.reset();
    benchmark::Shutdown();
    return 0;
}
