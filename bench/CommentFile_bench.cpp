// Loading and saving a 100,000-row comment file, next to iconv converting the same
// bytes in memory. Targets: load and save each under 150 ms, and within 3 times
// iconv's conversion of the same bytes; the ratios of the medians are printed at the end.
// Loading over a table whose every cell differs also replaces every text and keeps the
// replaced ones for undo: it is held to the 150 ms target; its ratio to iconv is printed
// for information, as replacing 200,000 texts costs allocations that iconv never makes.
#include "BenchSupport.h"
#include "comments/CommentFile.h"
#include "comments/CommentTable.h"
#include "core/AnsiCodePage.h"
#include "monitor/RelayNumbers.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <iostream>
#include <map>
#include <stdexcept>

namespace orvanel {
namespace {

constexpr int kRows = 100'000;

// The file as a Windows PC writes it: device numbers and Japanese comments.
struct Fixture {
    Fixture()
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        QString text;
        for (int row = 0; row < kRows; ++row)
            text += relayText(RelayNumber(row / 16) * 100 + row % 16)
                + QStringLiteral(",第%1工程 搬送コンベア 前進端センサー（近接）\r\n").arg(row);
        bytes = toAnsi(text);
        utf16 = text;
        write(source(), bytes);
        write(other(), toAnsi(text.replace(QStringLiteral("前進端"), QStringLiteral("後退端"))));
    }
    static void write(const QString &fileName, const QByteArray &contents)
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            throw std::runtime_error("cannot write the fixture");
    }
    QString source() const { return dir.filePath(QStringLiteral("source.csv")); }
    // The same rows with every comment different.
    QString other() const { return dir.filePath(QStringLiteral("other.csv")); }
    QString target() const { return dir.filePath(QStringLiteral("target.csv")); }

    QTemporaryDir dir;
    QByteArray bytes;
    QString utf16;
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

// iconv alone, one call over the whole buffer.
std::size_t iconvConvert(
    const char *to, const char *from, const char *in, std::size_t inLeft, QByteArray &out)
{
    iconv_t cd = iconv_open(to, from);
    char *inPtr = const_cast<char *>(in);
    char *outPtr = out.data();
    std::size_t outLeft = std::size_t(out.size());
    iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    return std::size_t(out.size()) - outLeft;
}

void BM_IconvDecode(benchmark::State &state)
{
    const QByteArray &bytes = fixture().bytes;
    QByteArray out(bytes.size() * 2, Qt::Uninitialized);
    for (auto _ : state)
        benchmark::DoNotOptimize(iconvConvert("UTF-16LE", "CP932", bytes.constData(), bytes.size(), out));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_IconvDecode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadCommentFile(benchmark::State &state)
{
    CommentTable table;
    for (auto _ : state) {
        readCommentFile(table, fixture().source());
        benchmark::DoNotOptimize(table.rowCount());
    }
    if (table.rowCount() != kRows + 1)
        state.SkipWithError("wrong row count");
    state.SetBytesProcessed(state.iterations() * fixture().bytes.size());
}
BENCHMARK(BM_LoadCommentFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadOverAnotherTable(benchmark::State &state)
{
    CommentTable table;
    bool other = false;
    for (auto _ : state) {
        readCommentFile(table, other ? fixture().other() : fixture().source());
        other = !other;
        benchmark::DoNotOptimize(table.rowCount());
    }
    if (table.undoHistory().keptBytes() > CommentHistory::kMaxBytes)
        state.SkipWithError("the undo history exceeds its bound");
    state.SetBytesProcessed(state.iterations() * fixture().bytes.size());
}
BENCHMARK(BM_LoadOverAnotherTable)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_IconvEncode(benchmark::State &state)
{
    const QString &text = fixture().utf16;
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    for (auto _ : state)
        benchmark::DoNotOptimize(iconvConvert("CP932", "UTF-16LE",
            reinterpret_cast<const char *>(text.utf16()), std::size_t(text.size()) * 2, out));
    state.SetBytesProcessed(state.iterations() * fixture().bytes.size());
}
BENCHMARK(BM_IconvEncode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SaveCommentFile(benchmark::State &state)
{
    CommentTable table;
    readCommentFile(table, fixture().source());
    for (auto _ : state)
        saveCommentFile(table, fixture().target());
    QFile saved(fixture().target());
    if (!saved.open(QIODevice::ReadOnly) || saved.readAll() != fixture().bytes)
        state.SkipWithError("the saved file differs from the loaded one");
    state.SetBytesProcessed(state.iterations() * fixture().bytes.size());
}
BENCHMARK(BM_SaveCommentFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

enum class Ratio { Target, Information };

void printVerdict(const std::map<std::string, double> &ms, const std::string &ours, const std::string &iconv,
    Ratio ratioIs = Ratio::Target)
{
    if (!ms.count(ours) || !ms.count(iconv))
        return;
    const double ratio = ms.at(ours) / ms.at(iconv);
    const bool ratioMet = ratioIs == Ratio::Information || ratio <= 3;
    std::cout << ours << ": " << ms.at(ours) << " ms (target < 150 ms), " << ratio << " x " << iconv
              << (ratioIs == Ratio::Target ? " (target <= 3)" : "")
              << ((ms.at(ours) < 150 && ratioMet) ? "  met" : "  MISSED") << '\n';
}

} // namespace
} // namespace orvanel

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    orvanel::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    orvanel::printVerdict(reporter.milliseconds, "BM_LoadCommentFile", "BM_IconvDecode");
    orvanel::printVerdict(
        reporter.milliseconds, "BM_LoadOverAnotherTable", "BM_IconvDecode", orvanel::Ratio::Information);
    orvanel::printVerdict(reporter.milliseconds, "BM_SaveCommentFile", "BM_IconvEncode");
    benchmark::Shutdown();
    return 0;
}
