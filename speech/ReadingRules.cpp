#include "speech/ReadingRules.h"

#include <algorithm>
#include <array>

namespace orvanel {

namespace {

struct Reading {
    char32_t character;
    const char16_t *reading;
};

struct LatinWord {
    const char16_t *word;
    const char16_t *reading;
};

// Words that I/O lists write in Latin letters and engineers say as words rather than
// letter by letter: states, modes, units. Matched whatever the case; a word may end in its
// abbreviation's period. Add a word here to have it said rather than spelled.
constexpr LatinWord kLatinWords[] = {
    { u"ON", u"オン" },
    { u"OFF", u"オフ" },
    { u"OK", u"オーケー" },
    { u"NG", u"エヌジー" },
    { u"UP", u"アップ" },
    { u"DOWN", u"ダウン" },
    { u"START", u"スタート" },
    { u"STOP", u"ストップ" },
    { u"RUN", u"ラン" },
    { u"RESET", u"リセット" },
    { u"READY", u"レディ" },
    { u"BUSY", u"ビジー" },
    { u"AUTO", u"オート" },
    { u"MANUAL", u"マニュアル" },
    { u"ALARM", u"アラーム" },
    { u"ERROR", u"エラー" },
    { u"SERVO", u"サーボ" },
    { u"INV", u"インバータ" },
    { u"LINK", u"リンク" },
    { u"ETHERNET", u"イーサネット" },
    { u"NO.", u"ナンバー" },
    { u"MM", u"ミリ" },
    { u"KG", u"キロ" },
    { u"KW", u"キロワット" },
    { u"HZ", u"ヘルツ" },
    { u"KPA", u"キロパスカル" },
    { u"MPA", u"メガパスカル" },
};

constexpr std::array<const char16_t *, 26> kLetterNames
    = { u"エー", u"ビー", u"シー", u"ディー", u"イー", u"エフ", u"ジー", u"エイチ", u"アイ", u"ジェー",
          u"ケー", u"エル", u"エム", u"エヌ", u"オー", u"ピー", u"キュー", u"アール", u"エス", u"ティー",
          u"ユー", u"ブイ", u"ダブリュー", u"エックス", u"ワイ", u"ゼット" };

// Digits one by one, as a code is read: the long ニー and ゴー keep short digits apart.
constexpr std::array<const char16_t *, 10> kDigitNames
    = { u"ゼロ", u"イチ", u"ニー", u"サン", u"ヨン", u"ゴー", u"ロク", u"ナナ", u"ハチ", u"キュー" };

// An amount below ten thousand, place by place, with the sound changes of 300, 600, 800,
// 3000 and 8000.
constexpr std::array<const char16_t *, 10> kOnes
    = { u"", u"イチ", u"ニ", u"サン", u"ヨン", u"ゴ", u"ロク", u"ナナ", u"ハチ", u"キュー" };
constexpr std::array<const char16_t *, 10> kTens = { u"", u"ジュー", u"ニジュー", u"サンジュー",
    u"ヨンジュー", u"ゴジュー", u"ロクジュー", u"ナナジュー", u"ハチジュー", u"キュージュー" };
constexpr std::array<const char16_t *, 10> kHundreds = { u"", u"ヒャク", u"ニヒャク", u"サンビャク",
    u"ヨンヒャク", u"ゴヒャク", u"ロッピャク", u"ナナヒャク", u"ハッピャク", u"キューヒャク" };
constexpr std::array<const char16_t *, 10> kThousands = { u"", u"セン", u"ニセン", u"サンゼン", u"ヨンセン",
    u"ゴセン", u"ロクセン", u"ナナセン", u"ハッセン", u"キューセン" };
constexpr int kLongestAmount = 4;

// Symbols that say something in a comment; every other symbol is a pause.
constexpr Reading kSymbols[] = {
    { U'%', u"パーセント" },
    { U'°', u"ド" },
    { U'+', u"プラス" },
    { U'#', u"ナンバー" },
    { U'&', u"アンド" },
    { U'→', u"カラ" },
    { U'⇒', u"カラ" },
    { U'~', u"カラ" },
    { U'〜', u"カラ" },
    { U',', u"、" },
    { U'、', u"、" },
    { U'。', u"。" },
    { U'α', u"アルファ" },
    { U'β', u"ベータ" },
    { U'γ', u"ガンマ" },
    { U'Δ', u"デルタ" },
    { U'δ', u"デルタ" },
    { U'θ', u"シータ" },
    { U'λ', u"ラムダ" },
    { U'μ', u"マイクロ" },
    { U'π', u"パイ" },
    { U'σ', u"シグマ" },
    { U'φ', u"ファイ" },
    { U'ϕ', u"ファイ" },
    { U'Φ', u"ファイ" },
    { U'Ω', u"オーム" },
};

constexpr char32_t kMinusSigns[] = { U'-', U'−', U'‐', U'–' };

constexpr char32_t kLongVowelMark = U'ー';

bool isKana(char32_t character)
{
    return (character >= U'ぁ' && character <= U'ゟ')
        || (character >= U'ァ' && character <= U'ヿ' && character != U'・')
        || (character >= U'ㇰ' && character <= U'ㇿ');
}

bool isJapanese(char32_t character)
{
    return isKana(character) || isKanji(character) || character == U'〆';
}

bool isAsciiLetter(char32_t character)
{
    return (character >= U'A' && character <= U'Z') || (character >= U'a' && character <= U'z');
}

bool isAsciiDigit(char32_t character)
{
    return character >= U'0' && character <= U'9';
}

bool isAsciiLetterOrDigit(QStringView text, qsizetype at)
{
    return at >= 0 && at < text.size()
        && (isAsciiLetter(text[at].unicode()) || isAsciiDigit(text[at].unicode()));
}

Script scriptOf(char32_t character)
{
    if (QChar::isSpace(character))
        return Script::Blank;
    if (isAsciiDigit(character))
        return Script::Number;
    if (isAsciiLetter(character))
        return Script::Latin;
    return isJapanese(character) ? Script::Japanese : Script::Symbol;
}

// Where the run of one script that starts at `at` ends. A symbol run holds one character.
qsizetype runEnd(QStringView text, qsizetype at, Script script)
{
    qsizetype end = at + codePointAt(text, at).size;
    while (script != Script::Symbol && end < text.size() && scriptOf(codePointAt(text, end).value) == script)
        end += codePointAt(text, end).size;
    if (script == Script::Latin && end < text.size() && text[end] == u'.')
        return end + 1;
    if (script == Script::Number && end + 1 < text.size() && text[end] == u'.'
        && isAsciiDigit(text[end + 1].unicode())) {
        for (++end; end < text.size() && isAsciiDigit(text[end].unicode());)
            ++end;
    }
    return end;
}

QString digitByDigit(QStringView digits)
{
    QString spoken;
    for (const QChar digit : digits)
        if (isAsciiDigit(digit.unicode()))
            spoken += QStringView(kDigitNames[digit.unicode() - u'0']);
    return spoken;
}

QString amount(QStringView digits)
{
    if (digits.size() > kLongestAmount || (digits.size() > 1 && digits.front() == u'0'))
        return digitByDigit(digits);
    const int value = digits.toInt();
    if (value == 0)
        return QStringLiteral("ゼロ");
    QString spoken;
    spoken += QStringView(kThousands[value / 1000]);
    spoken += QStringView(kHundreds[value / 100 % 10]);
    spoken += QStringView(kTens[value / 10 % 10]);
    spoken += QStringView(kOnes[value % 10]);
    return spoken;
}

} // namespace

bool isKanji(char32_t character)
{
    return QChar::script(character) == QChar::Script_Han;
}

CodePoint codePointAt(QStringView text, qsizetype at)
{
    const QChar unit = text[at];
    if (unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return { QChar::surrogateToUcs4(unit, text[at + 1]), 2 };
    return { unit.unicode(), 1 };
}

QString foldForReading(QStringView comment)
{
    QString prepared;
    prepared.reserve(comment.size() + 8);
    for (const char32_t character : comment.toUcs4()) {
        if (character == U'℃')
            prepared += u'°';
        else if (QChar::decompositionTag(character) == QChar::Circle)
            prepared += u' ' + QString::fromUcs4(&character, 1) + u' ';
        else
            prepared += QString::fromUcs4(&character, 1);
    }
    return prepared.normalized(QString::NormalizationForm_KC);
}

QList<ScriptRun> splitByScript(QStringView folded)
{
    QList<ScriptRun> runs;
    qsizetype at = 0;
    while (at < folded.size()) {
        const Script script = scriptOf(codePointAt(folded, at).value);
        const qsizetype end = runEnd(folded, at, script);
        runs.append({ script, folded.sliced(at, end - at) });
        at = end;
    }
    return runs;
}

QString latinReading(QStringView word)
{
    const QStringView withoutPeriod = word.endsWith(u'.') ? word.chopped(1) : word;
    for (const QStringView candidate : { word, withoutPeriod }) {
        const auto known = std::find_if(std::begin(kLatinWords), std::end(kLatinWords),
            [&](const LatinWord &entry) { return candidate.compare(entry.word, Qt::CaseInsensitive) == 0; });
        if (known != std::end(kLatinWords))
            return QString::fromUtf16(known->reading);
    }
    QString spoken;
    for (const QChar letter : withoutPeriod)
        if (isAsciiLetter(letter.unicode()))
            spoken += QStringView(kLetterNames[letter.toUpper().unicode() - u'A']);
    return spoken;
}

QString numberReading(QStringView number)
{
    const qsizetype point = number.indexOf(u'.');
    if (point < 0)
        return amount(number);
    return amount(number.first(point)) + QStringLiteral("テン") + digitByDigit(number.sliced(point + 1));
}

QString symbolReading(QStringView folded, qsizetype at)
{
    const char32_t symbol = codePointAt(folded, at).value;
    if (std::find(std::begin(kMinusSigns), std::end(kMinusSigns), symbol) != std::end(kMinusSigns)) {
        const bool sign = !isAsciiLetterOrDigit(folded, at - 1) && isAsciiLetterOrDigit(folded, at + 1);
        return sign ? QStringLiteral("マイナス") : QString();
    }
    const auto known = std::find_if(std::begin(kSymbols), std::end(kSymbols),
        [&](const Reading &entry) { return entry.character == symbol; });
    return known == std::end(kSymbols) ? QString() : QString::fromUtf16(known->reading);
}

QString speakableKana(QStringView text)
{
    QString spoken;
    spoken.reserve(text.size());
    bool blankPending = false;
    for (char32_t character : text.toUcs4()) {
        if (QChar::isSpace(character)) {
            blankPending = !spoken.isEmpty() && !spoken.endsWith(u'、') && !spoken.endsWith(u'。');
            continue;
        }
        if (character == U'、' || character == U'。') {
            blankPending = false;
            if (!spoken.isEmpty() && !spoken.endsWith(u'、') && !spoken.endsWith(u'。'))
                spoken += QChar(character);
            continue;
        }
        if (character == U'ヵ' || character == U'ヶ')
            character = character == U'ヵ' ? U'カ' : U'ケ';
        const bool afterKana = !blankPending && !spoken.isEmpty() && isKana(spoken.back().unicode());
        const bool speakable = (character >= U'ぁ' && character <= U'ゖ')
            || (character >= U'ァ' && character <= U'ヺ') || (character == kLongVowelMark && afterKana);
        if (!speakable)
            continue;
        if (blankPending)
            spoken += u' ';
        blankPending = false;
        spoken += QChar(character);
    }
    return spoken;
}

QString toKatakana(QStringView text)
{
    QString katakana = text.toString();
    for (QChar &character : katakana)
        if (character >= u'ぁ' && character <= u'ゖ')
            character = QChar(character.unicode() + (u'ァ' - u'ぁ'));
    return katakana;
}

} // namespace orvanel
