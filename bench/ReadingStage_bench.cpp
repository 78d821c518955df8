// The reading stage as the program runs it, with the shop-floor dictionary that it finds
// beside itself, for a 40-character comment with every kind of part: the dictionary's
// words, a counter, a unit, an abbreviation, full-width and half-width letters. Target:
// under 2 ms a comment.
#include "BenchSupport.h"
#include "speech/KanaReading.h"

#include <QCoreApplication>
#include <iostream>

namespace {

const QString kComment = QStringLiteral("第3搬送CV 開端LS 温調器異常 重送検出 100個 50N 後工程へ払出完了");

void BM_ReadCommentWithShopFloorDictionary(benchmark::State &state)
{
    const orvanel::KanaReading reading;
    if (!reading.hasUserDictionary()) {
        state.SkipWithError("no shop-floor dictionary beside the benchmark");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(reading.toKana(kComment));
}
BENCHMARK(BM_ReadCommentWithShopFloorDictionary)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    // The application tells where the program lies, and so where the dictionary is.
    const QCoreApplication application(argc, argv);
    std::cout << kComment.size() << " characters, read as "
              << orvanel::KanaReading().toKana(kComment).toStdString() << '\n';
    benchmark::Initialize(&argc, argv);
    orvanel::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto median = reporter.milliseconds.find("BM_ReadCommentWithShopFloorDictionary");
    if (median == reporter.milliseconds.end())
        return 1;
    std::cout << "reading a 40-character comment: " << median->second << " ms (target < 2 ms)"
              << (median->second < 2 ? "  met" : "  MISSED") << '\n';
    return 0;
}
