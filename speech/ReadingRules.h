#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace orvanel {

// The rules by which a comment becomes text that the Japanese voice reads as Japanese:
// no kanji, Latin letter or digit reaches the voice, which would otherwise switch to an
// English voice for them. KanaReading strings the rules together.

// Full-width letters and digits and half-width kana in their usual forms (NFKC). A circled
// number (①) stands apart as its digits, so that ①② are not read as twelve; ℃ becomes the
// degree sign rather than a degree sign and a letter C; the newton metre (N·m, N・m, N.m)
// is written Nm, one word.
QString foldForReading(QStringView comment);

enum class Script { Japanese, Latin, Number, Symbol, Blank };

struct ScriptRun {
    Script script;
    QStringView text;
};

// The folded comment cut where the script changes: kana and kanji together (the dictionary
// reads them as words), Latin letters with an abbreviation's period (No.), digits with one
// decimal point between digits, blanks, and every other character on its own.
QList<ScriptRun> splitByScript(QStringView folded);

// A Latin word as I/O lists say it: from the table of words (ON オン, SW スイッチ, MPa
// メガパスカル) whatever its case, otherwise letter by letter in Japanese letter names
// (ELB イーエルビー).
QString latinReading(QStringView word);

// The unit that a Latin word stands for right after a number (N ニュートン, kN, Nm, Hz,
// A アンペア, V, W, kW), or empty. The one-letter units are upper case.
QString unitReading(QStringView word);

// The Latin word at runs[at] with what stands beside it: a unit after a number (50N ゴジュー
// ニュートン), except a lone A after the number of a tag, which names the tag's side (SOL
// 1A); No before a number ナンバー (№3); M before a number a motor (M3 モーター サン),
// unless the comment has just said モーター, a bolt, nut, screw or tap is beside it (a
// thread's size: M12 ボルト) or it is a machine's M code (the number starts with 0: M00,
// or the comment speaks of the program: プログラム 終了 M30); pH ペーハー. Otherwise
// latinReading.
QString latinReadingAt(const QList<ScriptRun> &runs, qsizetype at);

// What a number says: an amount (12 ジューニ) or a count, which may be long (ショット数
// 10000 イチマン).
enum class NumberUse { Amount, Count };

// Digits as a Japanese number (12 ジューニ, 300 サンビャク, a count with 万: 25000
// ニマンゴセン). A leading zero, more than four digits in an amount or more than eight in a
// count is a code: digit by digit (001 ゼロ ゼロ イチ). A decimal point is テン followed by
// the digits after it, one by one (1.5 イッテンゴー).
QString numberReading(QStringView number, NumberUse use = NumberUse::Amount);

// The number at runs[at]: digit by digit where it is part of a model name joined to Latin
// letters by a hyphen (RS-232C アールエス ニーサンニー シー); the 2 of a formula ツー
// (CO2); a count after a word that counts (ショット数 10000 イチマン) or before a unit
// (15000rpm); otherwise an amount.
QString numberReadingAt(const QList<ScriptRun> &runs, qsizetype at);

// The number at runs[at] as a floor where F follows it (2F ニカイ, 3F サンガイ), or empty.
QString floorReadingAt(const QList<ScriptRun> &runs, qsizetype at);

// The slash at runs[at] and the unit after it where it divides a unit after a number
// (m³/h パー アワー, L/min パー ミニット) or a counted word (60袋/分 パー フン), or empty.
QString perUnitReadingAt(const QList<ScriptRun> &runs, qsizetype at);

// A number and the counter after it, with the sounds that change where they meet (100個
// ヒャッコ, 3本 サンボン, 1分 イップン, 6回 ロッカイ, 3階 サンガイ, 12000個 イチマンニセンコ);
// the counters are 個 本 回 台 分 秒 階 件 号 段 枚. Empty for another character, or for a
// number that is not a whole count (a code, 5.5).
QString countReading(QStringView number, char32_t counter);

// A counter's own reading (回 カイ), or empty for another character.
QString counterReading(char32_t counter);

// The reading of the symbol at position `at` of the folded comment (% パーセント), or
// empty when the symbol is only a pause or says nothing. A hyphen between digits is ノ
// (3-1 サン ノ イチ); one that stands before a letter or digit and follows none is a minus
// sign (X軸-OT, -80kPa); elsewhere a joint.
QString symbolReading(QStringView folded, qsizetype at);

// A reading as it is written (ジョウ, コウテイ) as it is said: a ウ after a sound of the
// o row lengthens it (ジョー, コーテイ), which the voice would otherwise say as a
// separate u.
QString spokenLongVowels(QStringView kana);

// Only what the voice reads as Japanese: kana, the pauses 、 and 。 and single blanks
// between words. A long-vowel mark that lengthens no vowel (after no kana, after ン or ッ)
// and the iteration marks, which the voice names in English on their own, are dropped;
// the small ヵ ヶ are said as カ ケ.
QString speakableKana(QStringView text);

// The kana with its first sound voiced, as the second part of a compound often says it
// (ハコ バコ, ツメ ヅメ, カエ ガエ); as it is where that sound has no voiced form.
QString withVoicedFirstSound(QStringView kana);

// Hiragana as katakana; everything else as it is.
QString toKatakana(QStringView text);

bool isKanji(char32_t character);

// The character that starts at `at` and the UTF-16 units it takes.
struct CodePoint {
    char32_t value;
    qsizetype size;
};
CodePoint codePointAt(QStringView text, qsizetype at);

} // namespace orvanel
