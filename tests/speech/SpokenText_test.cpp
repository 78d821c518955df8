#include "speech/SpokenText.h"
#include "support/Printers.h"

#include <gtest/gtest.h>
#include <ostream>

namespace orvanel {
namespace {

struct DigitsCase {
    const char16_t *text;
    const char16_t *spoken;
};

void PrintTo(const DigitsCase &testCase, std::ostream *out)
{
    *out << test::caseText(testCase.text);
}

class SpokenDigits : public ::testing::TestWithParam<DigitsCase> { };

TEST_P(SpokenDigits, ReadsEachCharacterFollowedByABlank)
{
    EXPECT_EQ(spokenDigits(QString::fromUtf16(GetParam().text)), QString::fromUtf16(GetParam().spoken));
}

INSTANTIATE_TEST_SUITE_P(Texts, SpokenDigits,
    ::testing::Values(DigitsCase { u"0123456789", u"ゼロ イチ ニイ サン ヨン ゴオ ロク ナナ ハチ キュウ " },
        DigitsCase { u"ABCDEF", u"エイ ビイ シイ デー イイ エフ " },
        DigitsCase { u"12015", u"イチ ニイ ゼロ イチ ゴオ " },
        // Only upper-case hex letters have readings; everything else is copied.
        DigitsCase { u"a", u"a " }, DigitsCase { u"0a-G", u"ゼロ a - G " }, DigitsCase { u"Ｆ", u"Ｆ " },
        DigitsCase { u"", u"" },
        // A character outside the basic plane stays whole.
        DigitsCase { u"1\U0002000B", u"イチ \U0002000B " }));

} // namespace
} // namespace orvanel
