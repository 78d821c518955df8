#include "speech/KanaReading.h"
#include "speech/SpokenText.h"

#include <benchmark/benchmark.h>

namespace {

// The text of one announcement with a 40-character comment, kana readings included:
// the work the cycle adds to the speaking itself.
void BM_AnnouncementInKana(benchmark::State &state)
{
    const orvanel::KanaReading reading;
    if (!reading.hasDictionary()) {
        state.SkipWithError("MeCab's UTF-8 IPA dictionary is not installed");
        return;
    }
    const orvanel::LastChangeTexts lastChange { QStringLiteral("12015"),
        QStringLiteral("第３搬送コンベア前進端確認センサー異常時非常停止用押ボタン入力信号と表示灯点灯中"),
        QStringLiteral("ON") };
    for (auto _ : state)
        benchmark::DoNotOptimize(reading.toKana(orvanel::announcementText(lastChange, true)));
}
BENCHMARK(BM_AnnouncementInKana)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
