#include "speech/CompoundRules.h"
#include "support/Printers.h"

#include <gtest/gtest.h>
#include <ostream>

namespace orvanel {
namespace {

// A word as MeCab gives it: "製" read "セイ"; kinds and the suffix flag where they matter.
struct Piece {
    const char16_t *surface;
    const char16_t *kana;
    WordKind kind = WordKind::Word;
    bool attached = false;
    bool prefix = false;
};

struct CompoundCase {
    const char16_t *name;
    std::vector<Piece> pieces;
    const char16_t *reading;
};

void PrintTo(const CompoundCase &testCase, std::ostream *out)
{
    *out << test::caseText(testCase.name);
}

class Compounds : public ::testing::TestWithParam<CompoundCase> {
protected:
    static void SetUpTestSuite() { kanji = new KanjiReadings; }
    static void TearDownTestSuite() { delete kanji; }
    static KanjiReadings *kanji;
};

KanjiReadings *Compounds::kanji = nullptr;

TEST_P(Compounds, AreReadAsOneWordOfOneKind)
{
    ASSERT_FALSE(kanji->isEmpty()) << KanjiReadings::kSystemFile << " is not installed";
    QList<WordPiece> pieces;
    for (const Piece &piece : GetParam().pieces)
        pieces.append({ QString::fromUtf16(piece.surface), QString::fromUtf16(piece.kana), piece.kind,
            piece.attached, piece.prefix });
    readCompounds(pieces, *kanji);
    EXPECT_EQ(joinedReading(pieces), QString::fromUtf16(GetParam().reading));
}

// The pieces are MeCab's own for these words, misreadings and all.
INSTANTIATE_TEST_SUITE_P(MeCabsPieces, Compounds,
    ::testing::Values(
        // A kun or a name's reading between on readings is read on.
        CompoundCase { u"製函機", { { u"製", u"セイ" }, { u"函", u"ハコ" }, { u"機", u"キ", {}, true } },
            u"セイカンキ" },
        CompoundCase { u"薬注", { { u"薬", u"クスリ" }, { u"注", u"チュー" } }, u"ヤクチュー" },
        CompoundCase { u"着床", { { u"着", u"チャク" }, { u"床", u"ユカ" } }, u"チャクショー" },
        CompoundCase {
            u"温湿度", { { u"温", u"ユタカ", WordKind::Name }, { u"湿度", u"シツド" } }, u"オンシツド" },
        // A verb written without its ending, beside an on reading: on as well.
        CompoundCase {
            u"送給", { { u"送", u"オク", WordKind::Inflected }, { u"給", u"キュー" } }, u"ソーキュー" },
        // ... beside a kun reading: its stem; and a compound verb's second kanji after it.
        CompoundCase { u"乗込許可",
            { { u"乗", u"ノ", WordKind::Inflected }, { u"込", u"コミ" }, { u"許可", u"キョカ" } },
            u"ノリコミキョカ" },
        CompoundCase { u"霜取", { { u"霜", u"シモ" }, { u"取", u"ト", WordKind::Inflected } }, u"シモトリ" },
        CompoundCase { u"巻上", { { u"巻", u"マキ" }, { u"上", u"ジョー", {}, true } }, u"マキアゲ" },
        CompoundCase { u"巻下", { { u"巻", u"マキ" }, { u"下", u"カ", {}, true } }, u"マキサゲ" },
        // A word of the dictionary and a kun reading beside one stay as they are.
        CompoundCase { u"安全扉", { { u"安全", u"アンゼン" }, { u"扉", u"トビラ" } }, u"アンゼントビラ" },
        CompoundCase { u"金型", { { u"金", u"キン" }, { u"型", u"ガタ", {}, true } }, u"キンガタ" },
        // 開 and 閉 are a state wherever they stand.
        CompoundCase {
            u"扉開", { { u"扉", u"トビラ" }, { u"開", u"ヒラク", WordKind::Name } }, u"トビラカイ" },
        CompoundCase { u"開確認", { { u"開", u"ヒラキ" }, { u"確認", u"カクニン" } }, u"カイカクニン" },
        // A doubled sound where one kanji's ツ meets the next.
        CompoundCase { u"脱気", { { u"脱", u"ダツ", {}, false, true }, { u"気", u"キ" } }, u"ダッキ" },
        CompoundCase { u"圧低下", { { u"圧", u"アツ" }, { u"低下", u"テイカ" } }, u"アツテイカ" }));

INSTANTIATE_TEST_SUITE_P(LoneKanji, Compounds,
    ::testing::Values(CompoundCase { u"ヒーター入", { { u"ヒーター", u"ヒーター" }, { u"入", u"ニュー" } },
                          u"ヒーター イリ" },
        CompoundCase { u"切", { { u"切", u"セツ" } }, u"キリ" },
        CompoundCase { u"中", { { u"中", u"ナカ" } }, u"チュー" },
        CompoundCase { u"低", { { u"低", u"ヒク", WordKind::Inflected } }, u"テイ" },
        // The dictionary's common noun, else the kanji's on reading.
        CompoundCase { u"上", { { u"上", u"ウエ" } }, u"ウエ" },
        CompoundCase { u"閉", { { u"閉", u"", WordKind::Unknown } }, u"ヘイ" },
        // Not alone: a suffix follows.
        CompoundCase {
            u"高さ", { { u"高", u"タカ", WordKind::Inflected }, { u"さ", u"サ", {}, true } }, u"タカサ" }));

// Where the blanks go between the words of one run of kana and kanji.
INSTANTIATE_TEST_SUITE_P(Blanks, Compounds,
    ::testing::Values(CompoundCase { u"ワーク搬送", { { u"ワーク", u"ワーク" }, { u"搬送", u"ハンソー" } },
                          u"ワーク ハンソー" },
        CompoundCase { u"ワークの", { { u"ワーク", u"ワーク" }, { u"の", u"ノ", {}, true } }, u"ワークノ" },
        CompoundCase { u"ばっ気槽",
            { { u"ばっ", u"バッ", WordKind::Inflected }, { u"気", u"キ" }, { u"槽", u"ソー", {}, true } },
            u"バッキソー" },
        CompoundCase { u"段ばらし", { { u"段", u"ダン" }, { u"ばらし", u"バラシ", WordKind::Inflected } },
            u"ダンバラシ" }));

} // namespace
} // namespace orvanel
