/*
 * Checks the rules that turn a machine comment into kana one function at a time, where the
 * KanaReading tests check the whole path. Most rules have a small case struct, a fixture and a
 * table of rows, and the single test body passes a row's input to the function and compares the
 * result with the expected text. The tests share no changing state, so rows can be added, moved or
 * run alone. An empty expected text means that the function has no reading to give, an answer
 * these rules use as often as a real one.
 */
#include "speech/KanjiReadings.h"
#include "speech/ReadingRules.h"
#include "support/Printers.h"

#include <gtest/gtest.h>
#include <ostream>

namespace orvanel {
namespace {

// Both pointers are meant for string literals, which live as long as the program, so copies of a
// row own nothing and stay valid.
struct TextCase {
    const char16_t *text;
    const char16_t *expected;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// TextCase. Without it a failing row would be shown as raw bytes instead of its text.
void PrintTo(const TextCase &testCase, std::ostream *out)
{
    *out << test::caseText(testCase.text);
}

QString text(const char16_t *characters)
{
    // With no length given, fromUtf16 reads up to the terminating zero. An expected u"" also
    // equals a null QString, so the rows do not tell null from empty.
    return QString::fromUtf16(characters);
}

class Folding : public ::testing::TestWithParam<TextCase> { };

TEST_P(Folding, GivesTheUsualFormsAndKeepsCircledNumbersApart)
{
    EXPECT_EQ(foldForReading(text(GetParam().text)), text(GetParam().expected));
}

// A circled number gets a space on both sides, so ①② gives " 1  2 " with two spaces in the middle
// and cannot be taken for 12. The dot of N·m goes in all three spellings, but N・M in capitals
// keeps it.
INSTANTIATE_TEST_SUITE_P(Texts, Folding,
    ::testing::Values(TextCase { u"搬送ＣＶ１", u"搬送CV1" }, TextCase { u"ｺﾝﾍﾞｱ　ﾗﾝﾌﾟ", u"コンベア ランプ" },
        TextCase { u"異常①②", u"異常 1  2 " }, TextCase { u"⑳", u" 20 " }, TextCase { u"８０℃", u"80°" },
        TextCase { u"10㎜", u"10mm" }, TextCase { u"5N·m 5N・m 5N.m", u"5Nm 5Nm 5Nm" },
        TextCase { u"N・M", u"N・M" }, TextCase { u"", u"" }));

// The runs of a text as "script:text" items, for a readable comparison.
QStringList runsOf(const QString &folded)
{
    // Indexed by the numeric value of run.script, so the letters must stand in the order of the
    // enumerators. A new script needs a letter here too, or the lookup reads past the end.
    static const char *const names[] = { "J", "L", "N", "S", "B" };
    QStringList items;
    for (const ScriptRun &run : splitByScript(folded))
        items << QString::fromLatin1(names[int(run.script)]) + u':' + run.text.toString();
    return items;
}

// The order of the runs counts, and an empty text expects an empty list rather than one empty run.
struct SplitCase {
    const char16_t *text;
    QStringList runs;
};

void PrintTo(const SplitCase &testCase, std::ostream *out)
{
    *out << test::caseText(testCase.text);
}

class Splitting : public ::testing::TestWithParam<SplitCase> { };

TEST_P(Splitting, CutsWhereTheScriptChanges)
{
    EXPECT_EQ(runsOf(text(GetParam().text)), GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(Texts, Splitting,
    ::testing::Values(SplitCase { u"搬送CV起動", { "J:搬送", "L:CV", "J:起動" } },
        SplitCase { u"シリンダの上昇端", { "J:シリンダの上昇端" } },
        SplitCase { u"M12 正転", { "L:M", "N:12", "B: ", "J:正転" } },
        SplitCase { u"No.3 完了", { "L:No.", "N:3", "B: ", "J:完了" } },
        SplitCase { u"5.5秒 1.2.3", { "N:5.5", "J:秒", "B: ", "N:1.2", "S:.", "N:3" } },
        SplitCase { u"X軸-OT", { "L:X", "J:軸", "S:-", "L:OT" } },
        SplitCase { u"【異常】・%", { "S:【", "J:異常", "S:】", "S:・", "S:%" } },
        // A kanji outside the basic plane is one character.
        SplitCase { u"𠮟る", { "J:𠮟る" } }, SplitCase { u"", {} }));

class LatinWords : public ::testing::TestWithParam<TextCase> { };

TEST_P(LatinWords, AreSaidFromTheTableOrSpelledInJapaneseLetterNames)
{
    EXPECT_EQ(latinReading(text(GetParam().text)), text(GetParam().expected));
}

// Words match whole and in either case: off is オフ, but ONOFF is spelled out rather than cut into
// ON and OFF. A closing point does no harm, as in SW. for スイッチ. The last two rows together go
// through the alphabet, so each letter name is checked.
INSTANTIATE_TEST_SUITE_P(Words, LatinWords,
    ::testing::Values(TextCase { u"ON", u"オン" }, TextCase { u"off", u"オフ" },
        TextCase { u"Ok", u"オーケー" }, TextCase { u"NG", u"エヌジー" },
        TextCase { u"MPa", u"メガパスカル" }, TextCase { u"No.", u"ナンバー" },
        TextCase { u"CV", u"コンベア" }, TextCase { u"SOL", u"ソレノイド" }, TextCase { u"SW.", u"スイッチ" },
        TextCase { u"CYL", u"シリンダ" }, TextCase { u"cy", u"シリンダ" }, TextCase { u"THR", u"サーマル" },
        TextCase { u"INV", u"インバータ" }, TextCase { u"PB", u"オシボタン" },
        TextCase { u"LS", u"リミットスイッチ" }, TextCase { u"PH", u"コーデン" },
        TextCase { u"sv", u"エスブイ" }, TextCase { u"ELB", u"イーエルビー" },
        TextCase { u"ONOFF", u"オーエヌオーエフエフ" },
        TextCase { u"ABCDEFGHIJKLM", u"エービーシーディーイーエフジーエイチアイジェーケーエルエム" },
        TextCase {
            u"NOPQRSTUVWXYZ", u"エヌオーピーキューアールエスティーユーブイダブリューエックスワイゼット" }));

class Numbers : public ::testing::TestWithParam<TextCase> { };

TEST_P(Numbers, AreReadAsJapaneseNumbersOrDigitByDigit)
{
    EXPECT_EQ(numberReading(text(GetParam().text)), text(GetParam().expected));
}

// Up to four digits without a leading zero are an amount: 305 is サンビャク and ゴ, with nothing said
// for the empty tens. Five digits, a leading zero or decimals go digit by digit, where 2 and 5 are
// drawn out: 12 ends in ニ, but 1.2 in ニー.
INSTANTIATE_TEST_SUITE_P(Numbers, Numbers,
    ::testing::Values(TextCase { u"0", u"ゼロ" }, TextCase { u"1", u"イチ" }, TextCase { u"12", u"ジューニ" },
        TextCase { u"20", u"ニジュー" }, TextCase { u"100", u"ヒャク" }, TextCase { u"305", u"サンビャクゴ" },
        TextCase { u"680", u"ロッピャクハチジュー" }, TextCase { u"800", u"ハッピャク" },
        TextCase { u"1000", u"セン" }, TextCase { u"3000", u"サンゼン" },
        TextCase { u"8001", u"ハッセンイチ" },
        TextCase { u"9999", u"キューセンキューヒャクキュージューキュー" },
        // Codes rather than amounts.
        TextCase { u"01", u"ゼロイチ" }, TextCase { u"12345", u"イチニーサンヨンゴー" },
        TextCase { u"5.5", u"ゴテンゴー" }, TextCase { u"0.45", u"ゼロテンヨンゴー" },
        // イチ, ハチ and ジュー are said short before テン.
        TextCase { u"1.2", u"イッテンニー" }, TextCase { u"8.5", u"ハッテンゴー" },
        TextCase { u"10.5", u"ジュッテンゴー" }, TextCase { u"6.5", u"ロクテンゴー" }));

class Units : public ::testing::TestWithParam<TextCase> { };

TEST_P(Units, AreSaidAfterANumber)
{
    EXPECT_EQ(unitReading(text(GetParam().text)), text(GetParam().expected));
}

// An empty reading means "not a unit". Case decides between t, a ton, and T, which is none.
INSTANTIATE_TEST_SUITE_P(Words, Units,
    ::testing::Values(TextCase { u"N", u"ニュートン" }, TextCase { u"kN", u"キロニュートン" },
        TextCase { u"Nm", u"ニュートンメートル" }, TextCase { u"A", u"アンペア" },
        TextCase { u"mA", u"ミリアンペア" }, TextCase { u"V", u"ボルト" }, TextCase { u"W", u"ワット" },
        TextCase { u"kHz", u"キロヘルツ" }, TextCase { u"t", u"トン" }, TextCase { u"kA", u"キロアンペア" },
        TextCase { u"L", u"リットル" }, TextCase { u"m", u"メートル" }, TextCase { u"Pa", u"パスカル" },
        // One-letter units are matched in their own case; other words are no units.
        TextCase { u"a", u"" }, TextCase { u"n", u"" }, TextCase { u"T", u"" }, TextCase { u"M", u"" },
        TextCase { u"B", u"" }, TextCase { u"SOL", u"" }));

struct CountCase {
    const char16_t *number;
    char32_t counter;
    const char16_t *reading;
};

// The counter is one code point with no terminator after it, so the length of 1 must be passed.
void PrintTo(const CountCase &testCase, std::ostream *out)
{
    *out << test::caseText(testCase.number) << ' ' << QString::fromUcs4(&testCase.counter, 1).toStdString();
}

class Counts : public ::testing::TestWithParam<CountCase> { };

TEST_P(Counts, ChangeTheSoundsWhereNumberAndCounterMeet)
{
    EXPECT_EQ(countReading(text(GetParam().number), GetParam().counter), text(GetParam().reading));
}

// Only the end of the number changes: 21 is ニジューイチ, and before 個 its イチ shortens to イッ, giving
// ニジューイッコ. The counter may change as well: 3本 is サンボン and 3分 サンプン, while 4 leaves 本 as ホン but
// makes 分 プン. マン stays whole before 回. A lone 0 is a count, but 001 is not.
INSTANTIATE_TEST_SUITE_P(Counters, Counts,
    ::testing::Values(CountCase { u"1", U'個', u"イッコ" }, CountCase { u"3", U'個', u"サンコ" },
        CountCase { u"6", U'個', u"ロッコ" }, CountCase { u"8", U'個', u"ハッコ" },
        CountCase { u"10", U'個', u"ジュッコ" }, CountCase { u"100", U'個', u"ヒャッコ" },
        CountCase { u"1000", U'個', u"センコ" }, CountCase { u"21", U'個', u"ニジューイッコ" },
        CountCase { u"600", U'回', u"ロッピャッカイ" }, CountCase { u"1", U'本', u"イッポン" },
        CountCase { u"3", U'本', u"サンボン" }, CountCase { u"4", U'本', u"ヨンホン" },
        CountCase { u"10", U'本', u"ジュッポン" }, CountCase { u"3000", U'本', u"サンゼンボン" },
        CountCase { u"1", U'分', u"イップン" }, CountCase { u"3", U'分', u"サンプン" },
        CountCase { u"4", U'分', u"ヨンプン" }, CountCase { u"5", U'分', u"ゴフン" },
        CountCase { u"30", U'分', u"サンジュップン" }, CountCase { u"1", U'台', u"イチダイ" },
        CountCase { u"3", U'台', u"サンダイ" }, CountCase { u"1", U'秒', u"イチビョー" },
        CountCase { u"0", U'個', u"ゼロコ" },
        // Floors: 3 voices 階, 4 does not.
        CountCase { u"1", U'階', u"イッカイ" }, CountCase { u"3", U'階', u"サンガイ" },
        CountCase { u"4", U'階', u"ヨンカイ" }, CountCase { u"3", U'号', u"サンゴー" },
        CountCase { u"10", U'件', u"ジュッケン" },
        // A count may be long: 万.
        CountCase { u"12000", U'個', u"イチマンニセンコ" }, CountCase { u"10000", U'回', u"イチマンカイ" },
        CountCase { u"10100", U'個', u"イチマンヒャッコ" },
        // No counter, or no whole count: nothing.
        CountCase { u"1", U'軸', u"" }, CountCase { u"5.5", U'秒', u"" }, CountCase { u"001", U'個', u"" },
        CountCase { u"123456789", U'個', u"" }));

// The counter's plain sound, without a number. An empty result marks a character that is no
// counter, such as 軸.
TEST(Counters, HaveTheirOwnReadings)
{
    EXPECT_EQ(counterReading(U'回'), QStringLiteral("カイ"));
    EXPECT_EQ(counterReading(U'秒'), QStringLiteral("ビョー"));
    EXPECT_EQ(counterReading(U'軸'), QString());
}

// The whole text is passed with an index, since a hyphen's reading depends on its neighbours. The
// index counts UTF-16 units from 0.
struct SymbolCase {
    const char16_t *text;
    qsizetype at;
    const char16_t *reading;
};

void PrintTo(const SymbolCase &testCase, std::ostream *out)
{
    *out << test::caseText(testCase.text) << " at " << testCase.at;
}

class Symbols : public ::testing::TestWithParam<SymbolCase> { };

TEST_P(Symbols, AreReadOrArePauses)
{
    EXPECT_EQ(symbolReading(text(GetParam().text), GetParam().at), text(GetParam().reading));
}

// Between digits a hyphen is ノ, so 3-1 is "サン ノ イチ" in a full comment. In RS-232C a letter stands
// before it, so it is silent; in 軸-OT a kanji does, which does not count as a letter, so it is
// マイナス. The mark 、 comes back as itself.
INSTANTIATE_TEST_SUITE_P(Symbols, Symbols,
    ::testing::Values(SymbolCase { u"60%", 2, u"パーセント" }, SymbolCase { u"80°", 2, u"ド" },
        SymbolCase { u"A→B", 1, u"カラ" }, SymbolCase { u"1~3", 1, u"カラ" },
        SymbolCase { u"θ軸", 0, u"シータ" }, SymbolCase { u"X+", 1, u"プラス" },
        SymbolCase { u"、", 0, u"、" }, SymbolCase { u"3-1", 1, u"ノ" }, SymbolCase { u"2−3", 1, u"ノ" },
        // A hyphen is a sign only before a letter or digit and after none.
        SymbolCase { u"軸-OT", 1, u"マイナス" }, SymbolCase { u"-80kPa", 0, u"マイナス" },
        SymbolCase { u"RS-232C", 2, u"" }, SymbolCase { u"A-", 1, u"" }, SymbolCase { u"軸 - ", 2, u"" },
        SymbolCase { u"・", 0, u"" }, SymbolCase { u"【", 0, u"" }, SymbolCase { u"/", 0, u"" },
        SymbolCase { u"(", 0, u"" }));

class Speakable : public ::testing::TestWithParam<TextCase> { };

TEST_P(Speakable, KeepsOnlyWhatTheVoiceReadsAsJapanese)
{
    EXPECT_EQ(speakableKana(text(GetParam().text)), text(GetParam().expected));
}

// Spaces around 、 and 。 go, repeated marks become one and leading ones are dropped. In "ア、ー" the ー
// has no vowel before it and goes, but the closing 、 stays. Small ヶ and ヵ become full-size kana;
// repeat marks such as ゝ are dropped.
INSTANTIATE_TEST_SUITE_P(Texts, Speakable,
    ::testing::Values(TextCase { u"  ハンソー   キドー ", u"ハンソー キドー" },
        TextCase { u"ハンソー 、 キドー 。", u"ハンソー、キドー。" }, TextCase { u"、、ア、、イ", u"ア、イ" },
        TextCase { u"ー ア ーイ アー", u"ア イ アー" }, TextCase { u"ア、ー", u"ア、" },
        // A mark that lengthens no vowel: the voice would name it in English.
        TextCase { u"アーー ンー ッー", u"アー ン ッ" }, TextCase { u"ヶ所 ヵ月", u"ケ カ" },
        TextCase { u"あゝ ヽ", u"あ" }, TextCase { u"閉 CV 12 θ ・", u"" }, TextCase { u"𠮟ア", u"ア" }));

class LongVowels : public ::testing::TestWithParam<TextCase> { };

TEST_P(LongVowels, AreWrittenAsTheyAreSaid)
{
    EXPECT_EQ(spokenLongVowels(text(GetParam().text)), text(GetParam().expected));
}

// The small ョ counts as the o row, so ジョウ becomes ジョー. A ウ with nothing before it stays.
INSTANTIATE_TEST_SUITE_P(Readings, LongVowels,
    ::testing::Values(TextCase { u"ジョウ", u"ジョー" }, TextCase { u"コウテイ", u"コーテイ" },
        TextCase { u"カンリョウ", u"カンリョー" }, TextCase { u"オウ ボウ ロウ", u"オー ボー ロー" },
        // Only after the o row: キュウ and エイ stay.
        TextCase { u"キュウ セイ ウム", u"キュウ セイ ウム" }, TextCase { u"ウ", u"ウ" },
        TextCase { u"", u"" }));

TEST(KanjidicEntries, GiveTheFirstOnReadingOrTheFirstKunReadingInKatakana)
{
    // Shows kanji and reading together, so an entry accepted with an empty reading would not pass
    // for "none".
    const auto entry = [](const char16_t *line) {
        const std::optional<KanjiEntry> found = kanjidicEntry(text(line));
        return found ? QString::fromUcs4(&found->kanji, 1) + u' ' + found->reading() : QStringLiteral("none");
    };
    // The code fields before ヘイ are passed over, and へ after T1 is not used.
    EXPECT_EQ(entry(u"閉 4A44 U9589 B169 G6 S11 Ybi4 Wpye ヘイ と.じる し.める T1 へ {closed} {shut} "),
        QStringLiteral("閉 ヘイ"));
    // There is no on reading here. The result matches こ.み, not こ.む, which stands first; the dot is
    // dropped and the hiragana becomes katakana.
    EXPECT_EQ(entry(u"込 397E U8fbc B162 S5 こ.む -こ.む こ.み T1 {crowded}"), QStringLiteral("込 コミ"));
    // The long vowel is already written as said: ドウ gives ドー.
    EXPECT_EQ(entry(u"働 462F U50cd B9 G4 S13 ドウ はたら.く {work}"), QStringLiteral("働 ドー"));
    // The hyphen of -ばた is dropped, and the form still comes before はたけ.
    EXPECT_EQ(entry(u"畑 4829 U7551 -ばた はたけ T1 {farm}"), QStringLiteral("畑 バタ"));
    EXPECT_EQ(entry(u"# KANJIDIC JIS X 0208 Kanji Information File"), QStringLiteral("none"));
    // Codes and a meaning but no kana: an entry without a reading is no entry.
    EXPECT_EQ(entry(u"丶 5021 U4e36 B3 S1 {dot}"), QStringLiteral("none"));
    // A katakana field is present, but the character described is itself kana.
    EXPECT_EQ(entry(u"ア 2522 T1 ア"), QStringLiteral("none"));
    EXPECT_EQ(entry(u"閉"), QStringLiteral("none"));
}

} // namespace
} // namespace orvanel
