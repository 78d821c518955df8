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
// degree sign rather than a degree sign and a letter C.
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

// A Latin word as I/O lists say it: from the table of words (ON オン, MPa メガパスカル)
// whatever its case, otherwise letter by letter in Japanese letter names (CV シーブイ).
QString latinReading(QStringView word);

// Digits as a Japanese number (12 ジューニ, 300 サンビャク). A leading zero or more than
// four digits is a code rather than an amount: digit by digit (001 ゼロ ゼロ イチ). A
// decimal point is テン followed by the digits after it, one by one.
QString numberReading(QStringView number);

// The reading of the symbol at position `at` of the folded comment (% パーセント), or
// empty when the symbol is only a pause or says nothing. A hyphen is a minus sign where it
// stands before a letter or digit and follows none (X軸-OT, -80kPa); elsewhere a joint.
QString symbolReading(QStringView folded, qsizetype at);

// Only what the voice reads as Japanese: kana, the pauses 、 and 。 and single blanks
// between words. A long-vowel mark that follows no kana and the iteration marks, which the
// voice names in English on their own, are dropped; the small ヵ ヶ are said as カ ケ.
QString speakableKana(QStringView text);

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
