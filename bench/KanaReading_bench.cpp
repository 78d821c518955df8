#include "speech/KanaReading.h"
#include "speech/SpokenText.h"

#include <benchmark/benchmark.h>

namespace {

// The text of one announcement with a 40-character comment that has every kind of part
// (kanji, kana, full-width and half-width Latin letters, digits, symbols), read through the
// reading stage: the work the cycle adds to the speaking itself.
void BM_AnnouncementWithReadComment(benchmark::State &state)
{
    const orvanel::KanaReading reading;
    if (!reading.hasDictionary()) {
        state.SkipWithError("MeCab's UTF-8 IPA dictionary is not installed");
        return;
    }
    const QString comment = QStringLiteral("第３搬送ＣＶ前進端LS(シリンダ①)異常 非常停止ＰＢ 80℃→SOL1 OFF");
    for (auto _ : state) {
        const orvanel::LastChangeTexts lastChange { QStringLiteral("12015"), reading.toKana(comment),
            QStringLiteral("ON") };
        benchmark::DoNotOptimize(orvanel::announcementText(lastChange, true));
    }
}
BENCHMARK(BM_AnnouncementWithReadComment)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
