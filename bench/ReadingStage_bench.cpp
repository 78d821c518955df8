// The reading stage as the program runs it, with the shop-floor dictionary that it finds
// beside itself, for two 40-character comments: one with every kind of part (the
// dictionary's words, a counter, a unit, an abbreviation, full-width and half-width
// letters), one with the words of trades that MeCab cuts apart and the compound rules
// mend, a count with 万 and a unit per hour. Target: under 2 ms a comment.
#include "BenchSupport.h"
#include "speech/KanaReading.h"

#include <QCoreApplication>
#include <iostream>

namespace {

const QString kComment = QStringLiteral("第3搬送CV 開端LS 温調器異常 重送検出 100個 50N 後工程へ払出完了");
const QString kTradeComment = QStringLiteral("製函機 荷重計 10t ショット数 10000 流入量1200m³/h 型開完了");

void readComment(benchmark::State &state, const QString &comment)
{
    const orvanel::KanaReading reading;
    if (!reading.hasUserDictionary()) {
        state.SkipWithError("no shop-floor dictionary beside the benchmark");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(reading.toKana(comment));
}

void BM_ReadCommentWithShopFloorDictionary(benchmark::State &state)
{
    readComment(state, kComment);
}
BENCHMARK(BM_ReadCommentWithShopFloorDictionary)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_ReadTradeCommentWithCompoundRules(benchmark::State &state)
{
    readComment(state, kTradeComment);
}
BENCHMARK(BM_ReadTradeCommentWithCompoundRules)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    // The application tells where the program lies, and so where the dictionary is.
    const QCoreApplication application(argc, argv);
    for (const QString &comment : { kComment, kTradeComment })
        std::cout << comment.size() << " characters, read as "
                  << orvanel::KanaReading().toKana(comment).toStdString() << '\n';
    benchmark::Initialize(&argc, argv);
    orvanel::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const char *name :
        { "BM_ReadCommentWithShopFloorDictionary", "BM_ReadTradeCommentWithCompoundRules" }) {
        const auto median = reporter.milliseconds.find(name);
        if (median == reporter.milliseconds.end())
            return 1;
        std::cout << name << ", a 40-character comment: " << median->second << " ms (target < 2 ms)"
                  << (median->second < 2 ? "  met" : "  MISSED") << '\n';
    }
    return 0;
}
