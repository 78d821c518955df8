#include "speech/KanaReading.h"
#include "support/Printers.h"

#include <gtest/gtest.h>
#include <ostream>

namespace orvanel {
namespace {

struct KanaCase {
    const char16_t *text;
    const char16_t *kana;
};

void PrintTo(const KanaCase &testCase, std::ostream *out)
{
    *out << test::caseText(testCase.text);
}

class KanaReadings : public ::testing::TestWithParam<KanaCase> {
protected:
    static void SetUpTestSuite() { reading = new KanaReading; }
    static void TearDownTestSuite() { delete reading; }
    static KanaReading *reading;
};

KanaReading *KanaReadings::reading = nullptr;

TEST_P(KanaReadings, SpellsWordsInKanaAndKeepsTheRest)
{
    ASSERT_TRUE(reading->hasDictionary()) << "MeCab's UTF-8 IPA dictionary is not installed";
    EXPECT_EQ(reading->toKana(QString::fromUtf16(GetParam().text)), QString::fromUtf16(GetParam().kana));
}

INSTANTIATE_TEST_SUITE_P(Texts, KanaReadings,
    ::testing::Values(KanaCase { u"搬送モーター起動", u"ハンソーモーターキドー" },
        // A whole announcement: readings, blanks, carriage return and comma stay.
        KanaCase {
            u"ゼロ ゴオ ゼロ ゼロ 原点復帰\r、オオン", u"ゼロ ゴオ ゼロ ゼロ ゲンテンフッキ\r、オオン" },
        KanaCase { u"ゼロ ゼロ \r、オフ", u"ゼロ ゼロ \r、オフ" },
        // ASCII digits and letters are the voice's own to read.
        KanaCase { u"AB12 No.3  x", u"AB12 No.3  x" },
        // Full-width letters and digits, half-width kana: folded first.
        KanaCase { u"非常停止ＳＷ１", u"ヒジョーテイシSW1" }, KanaCase { u"ｺﾝﾍﾞｱ", u"コンベア" },
        // A kanji the dictionary has no word for stays for the voice.
        KanaCase { u"扉閉", u"トビラ閉" }, KanaCase { u"", u"" }));

} // namespace
} // namespace orvanel
