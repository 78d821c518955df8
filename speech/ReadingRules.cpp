#include "speech/ReadingRules.h"

#include <QRegularExpression>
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
// letter by letter: states, modes, the shop floor's abbreviations, units. Matched whatever
// the case; a word may end in its abbreviation's period. Add a word here to have it said
// rather than spelled.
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
    { u"LINK", u"リンク" },
    { u"ETHERNET", u"イーサネット" },
    { u"NO.", u"ナンバー" },
    { u"FWD", u"フォワード" },
    { u"REV", u"リバース" },
    { u"MAN", u"マニュアル" },
    { u"HOME", u"ホーム" },
    { u"JOG", u"ジョグ" },
    { u"ALM", u"アラーム" },
    { u"LAN", u"ラン" },
    { u"REQ", u"リクエスト" },
    { u"VALID", u"バリッド" },
    { u"COMPT", u"コンプリート" },
    // Words of a trade: a carrier of wafers and the front end that opens it, a coagulant
    // of water works.
    { u"FOUP", u"フープ" },
    { u"EFEM", u"イーフェム" },
    { u"PAC", u"パック" },
    // The abbreviations of I/O lists and wiring diagrams.
    { u"SW", u"スイッチ" },
    { u"CYL", u"シリンダ" },
    { u"CY", u"シリンダ" },
    { u"THR", u"サーマル" },
    { u"INV", u"インバータ" },
    { u"SOL", u"ソレノイド" },
    { u"PB", u"オシボタン" },
    { u"LS", u"リミットスイッチ" },
    { u"PH", u"コーデン" },
    { u"CV", u"コンベア" },
    // Units that are said wherever they stand.
    { u"MM", u"ミリ" },
    { u"KG", u"キロ" },
    { u"KW", u"キロワット" },
    { u"HZ", u"ヘルツ" },
    { u"KPA", u"キロパスカル" },
    { u"MPA", u"メガパスカル" },
};

// Units that are said only right after a number: elsewhere the same letters are a tag or
// a letter (A相, N極). The one-letter ones are matched in their own case only (t トン, T
// a letter).
constexpr LatinWord kUnits[] = {
    { u"N", u"ニュートン" },
    { u"t", u"トン" },
    { u"KA", u"キロアンペア" },
    { u"m", u"メートル" },
    { u"CM", u"センチ" },
    { u"L", u"リットル" },
    { u"ML", u"ミリリットル" },
    { u"g", u"グラム" },
    { u"MG", u"ミリグラム" },
    { u"PA", u"パスカル" },
    { u"MS", u"ミリビョー" },
    { u"KN", u"キロニュートン" },
    { u"NM", u"ニュートンメートル" },
    { u"A", u"アンペア" },
    { u"MA", u"ミリアンペア" },
    { u"V", u"ボルト" },
    { u"KV", u"キロボルト" },
    { u"W", u"ワット" },
    { u"KHZ", u"キロヘルツ" },
};

// Units among the Latin words, which make the number before them an amount that may be
// long (15000rpm).
constexpr const char16_t *kUnitsSaidAnywhere[]
    = { u"MM", u"KG", u"KW", u"HZ", u"KPA", u"MPA", u"RPM", u"PPM", u"SPM" };

// What a unit is divided by after a slash (m³/h リューベ パー アワー, L/min).
constexpr LatinWord kPerUnits[] = {
    { u"H", u"アワー" },
    { u"MIN", u"ミニット" },
    { u"S", u"セカンド" },
    { u"SEC", u"セカンド" },
    { u"L", u"リットル" },
};

// What a count is divided by after a slash (60袋/分 パー フン).
constexpr LatinWord kPerTimes[] = {
    { u"分", u"フン" },
    { u"秒", u"ビョー" },
    { u"時間", u"ジカン" },
    { u"日", u"ニチ" },
};

// Words before a number that make it a count, which may be long (ショット数 10000).
constexpr const char16_t *kCountWords[] = { u"数", u"ショット", u"カウント", u"カウンタ", u"累計" };

// Words beside M and a number that make it a thread's size, not a motor (M12 ボルト).
constexpr const char16_t *kThreadWords[] = { u"ボルト", u"ナット", u"ネジ", u"ねじ", u"螺子", u"タップ" };

// Standards named by letters and a number, which is said digit by digit (E84 イー ハチヨン,
// RS485 アールエス ヨンハチゴー).
constexpr const char16_t *kStandards[] = { u"E84", u"E87", u"RS232", u"RS422", u"RS485" };

// Elements whose formula ends in 2, said ツー (CO2 シーオーツー, N2 エヌツー).
constexpr const char16_t *kFormulas[] = { u"CO", u"N", u"O", u"H", u"SO", u"NO" };

// Latin words before a number that make it the supply's voltage, not a tag's number
// (DC24V).
constexpr const char16_t *kSupplyWords[] = { u"AC", u"DC" };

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
// A count is said with 万 up to 9999万.
constexpr int kLongestCount = 8;

// How a counter's first sound changes after a number: a geminating counter doubles the
// consonant after 1, 6, 8, 10 and 100 and is then said `afterGemination` (イッコ, ロッカイ,
// ジュッポン, ヒャッコ: a counter written with h turns it into p); after ン it is said
// `afterN` (サンボン, サンプン). A counter with no `afterGemination` does not geminate.
// `afterYon` says whether ヨン changes it too (ヨンプン, but ヨンホン, ヨンカイ).
struct Counter {
    const char16_t *kanji;
    const char16_t *reading;
    const char16_t *afterGemination;
    const char16_t *afterN;
    bool afterYon;
};

constexpr Counter kCounters[] = {
    { u"個", u"コ", u"コ", u"コ", true },
    { u"回", u"カイ", u"カイ", u"カイ", true },
    { u"本", u"ホン", u"ポン", u"ボン", false },
    { u"分", u"フン", u"プン", u"プン", true },
    { u"台", u"ダイ", u"", u"ダイ", true },
    { u"秒", u"ビョー", u"", u"ビョー", true },
    { u"階", u"カイ", u"カイ", u"ガイ", false },
    { u"件", u"ケン", u"ケン", u"ケン", true },
    { u"号", u"ゴー", u"", u"ゴー", true },
    { u"段", u"ダン", u"", u"ダン", true },
    { u"枚", u"マイ", u"", u"マイ", true },
};

// The last digits whose readings a geminating counter shortens: イチ, ロク, ハチ.
constexpr int kGeminatedDigits[] = { 1, 6, 8 };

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
    { U'㎥', u"リューベ" },
};

constexpr char32_t kMinusSigns[] = { U'-', U'−', U'‐', U'–' };

constexpr char32_t kLongVowelMark = U'ー';

bool isKana(char32_t character)
{
    return (character >= U'ぁ' && character <= U'ゟ')
        || (character >= U'ァ' && character <= U'ヿ' && character != U'・')
        || (character >= U'ㇰ' && character <= U'ㇿ');
}

// A kana that a long-vowel mark may lengthen: the voice names the mark in English after
// ン, ッ or another mark.
bool endsWithVowel(char32_t kana)
{
    constexpr char16_t withoutVowel[] = u"ンんッっー";
    return isKana(kana) && QStringView(withoutVowel).indexOf(QChar(kana)) < 0;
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

// The UTF-16 unit at `at`, or 0 outside the text.
char32_t characterAt(QStringView text, qsizetype at)
{
    return at >= 0 && at < text.size() ? text[at].unicode() : 0;
}

bool isAsciiLetterOrDigit(QStringView text, qsizetype at)
{
    return isAsciiLetter(characterAt(text, at)) || isAsciiDigit(characterAt(text, at));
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

// Below ten thousand, place by place; nothing for 0.
QString places(int value)
{
    QString spoken;
    spoken += QStringView(kThousands[value / 1000]);
    spoken += QStringView(kHundreds[value / 100 % 10]);
    spoken += QStringView(kTens[value / 10 % 10]);
    spoken += QStringView(kOnes[value % 10]);
    return spoken;
}

bool isWholeAmount(QStringView digits, NumberUse use)
{
    const qsizetype longest = use == NumberUse::Count ? kLongestCount : kLongestAmount;
    return !digits.isEmpty() && digits.size() <= longest && (digits.size() == 1 || digits.front() != u'0')
        && std::all_of(
            digits.begin(), digits.end(), [](QChar digit) { return isAsciiDigit(digit.unicode()); });
}

QString amount(QStringView digits, NumberUse use = NumberUse::Amount)
{
    if (!isWholeAmount(digits, use))
        return digitByDigit(digits);
    const int value = digits.toInt();
    if (value == 0)
        return QStringLiteral("ゼロ");
    const int tenThousands = value / 10000;
    return (tenThousands > 0 ? places(tenThousands) + QStringLiteral("マン") : QString())
        + places(value % 10000);
}

bool sameWord(QStringView word, const char16_t *entry)
{
    return word.compare(QStringView(entry), Qt::CaseInsensitive) == 0;
}

// The Latin word without its abbreviation's period.
QStringView bareWord(QStringView word)
{
    return word.endsWith(u'.') ? word.chopped(1) : word;
}

// The run before (step -1) or after (step 1) runs[at], over one blank at most.
const ScriptRun *neighbour(const QList<ScriptRun> &runs, qsizetype at, int step)
{
    qsizetype next = at + step;
    if (next >= 0 && next < runs.size() && runs[next].script == Script::Blank)
        next += step;
    return next >= 0 && next < runs.size() ? &runs[next] : nullptr;
}

// The run right beside runs[at], with no blank between.
const ScriptRun *adjacent(const QList<ScriptRun> &runs, qsizetype at, int step)
{
    const qsizetype next = at + step;
    return next >= 0 && next < runs.size() ? &runs[next] : nullptr;
}

bool isScript(const ScriptRun *run, Script script)
{
    return run && run->script == script;
}

bool isHyphen(const ScriptRun *run)
{
    return isScript(run, Script::Symbol) && run->text.size() == 1
        && std::find(std::begin(kMinusSigns), std::end(kMinusSigns), run->text.front().unicode())
        != std::end(kMinusSigns);
}

// A number that follows a Latin word is the word's number (SOL 1A, SV2B), unless the word
// names the supply (DC24V).
bool isTagNumber(const QList<ScriptRun> &runs, qsizetype number)
{
    const ScriptRun *before = neighbour(runs, number, -1);
    if (!isScript(before, Script::Latin))
        return false;
    return std::none_of(std::begin(kSupplyWords), std::end(kSupplyWords),
        [&](const char16_t *supply) { return sameWord(before->text, supply); });
}

bool endsWithAny(QStringView text, const auto &words)
{
    return std::any_of(
        std::begin(words), std::end(words), [&](const char16_t *word) { return text.endsWith(word); });
}

bool startsWithAny(QStringView text, const auto &words)
{
    return std::any_of(
        std::begin(words), std::end(words), [&](const char16_t *word) { return text.startsWith(word); });
}

// M and the number at runs[at + 1] beside a bolt, a nut, a screw or a tap (M12 ボルト,
// ボルト M8).
bool isThreadSize(const QList<ScriptRun> &runs, qsizetype at)
{
    const ScriptRun *before = neighbour(runs, at, -1);
    const ScriptRun *after = neighbour(runs, at + 1, 1);
    return (isScript(after, Script::Japanese) && startsWithAny(after->text, kThreadWords))
        || (isScript(before, Script::Japanese) && endsWithAny(before->text, kThreadWords));
}

// M and the number at runs[at + 1] as a machine's M code: the number starts with 0 (M00,
// M08) or the comment is about the machine's program (プログラム 終了 M30).
bool isMCode(const QList<ScriptRun> &runs, qsizetype at)
{
    return runs[at + 1].text.startsWith(u'0')
        || std::any_of(runs.begin(), runs.end(), [](const ScriptRun &run) {
               return run.script == Script::Japanese && run.text.contains(u"プログラム");
           });
}

// A unit right after a number (50N, 10kA, 8mm).
bool isUnitAfterNumber(const QList<ScriptRun> &runs, qsizetype at)
{
    if (!isScript(&runs[at], Script::Latin) || !isScript(adjacent(runs, at, -1), Script::Number))
        return false;
    const QStringView word = runs[at].text;
    return !unitReading(word).isEmpty()
        || std::any_of(std::begin(kUnitsSaidAnywhere), std::end(kUnitsSaidAnywhere),
            [&](const char16_t *unit) { return sameWord(word, unit); });
}

bool justSaidMotor(const QList<ScriptRun> &runs, qsizetype at)
{
    const ScriptRun *before = neighbour(runs, at, -1);
    return isScript(before, Script::Japanese)
        && (before->text.endsWith(u"モーター") || before->text.endsWith(u"モータ"));
}

// The amount's reading with the ending that a geminating counter shortens (イチ イッ,
// ジュー ジュッ, ヒャク ヒャッ), or empty when it has no such ending (サン, セン).
QString geminated(int value, const QString &reading)
{
    const int lastDigit = value % 10;
    const bool shortened = lastDigit != 0
        ? std::find(std::begin(kGeminatedDigits), std::end(kGeminatedDigits), lastDigit)
            != std::end(kGeminatedDigits)
        : value % 1000 != 0;
    return shortened ? reading.chopped(1) + u'ッ' : QString();
}

const Counter *findCounter(char32_t counter)
{
    const auto known = std::find_if(std::begin(kCounters), std::end(kCounters),
        [&](const Counter &entry) { return entry.kanji[0] == counter; });
    return known == std::end(kCounters) ? nullptr : known;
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
    prepared = prepared.normalized(QString::NormalizationForm_KC);
    static const QRegularExpression newtonMetre(QStringLiteral("N[·・.](?=m(?![A-Za-z]))"));
    // A cubic metre after a number (m³, ㎥ and m3 alike) is one unit.
    static const QRegularExpression cubicMetre(QStringLiteral("(?<=[0-9])m3(?![0-9])"));
    return prepared.replace(newtonMetre, QStringLiteral("N")).replace(cubicMetre, QStringLiteral("㎥"));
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
    for (const QStringView candidate : { word, bareWord(word) }) {
        const auto known = std::find_if(std::begin(kLatinWords), std::end(kLatinWords),
            [&](const LatinWord &entry) { return sameWord(candidate, entry.word); });
        if (known != std::end(kLatinWords))
            return QString::fromUtf16(known->reading);
    }
    QString spoken;
    for (const QChar letter : bareWord(word))
        if (isAsciiLetter(letter.unicode()))
            spoken += QStringView(kLetterNames[letter.toUpper().unicode() - u'A']);
    return spoken;
}

QString unitReading(QStringView word)
{
    const auto unit = std::find_if(std::begin(kUnits), std::end(kUnits), [&](const LatinWord &entry) {
        const QStringView name(entry.word);
        return name.size() == 1 ? word == name : sameWord(word, entry.word);
    });
    return unit == std::end(kUnits) ? QString() : QString::fromUtf16(unit->reading);
}

QString latinReadingAt(const QList<ScriptRun> &runs, qsizetype at)
{
    const QStringView word = runs[at].text;
    if (isScript(adjacent(runs, at, -1), Script::Number)) {
        const bool tagSide = word == u"A" && isTagNumber(runs, at - 1);
        QString unit = tagSide ? QString() : unitReading(word);
        if (!unit.isEmpty())
            return unit;
    }
    if (sameWord(word, u"No") && isScript(neighbour(runs, at, 1), Script::Number))
        return QStringLiteral("ナンバー");
    if (word == u"M" && isScript(adjacent(runs, at, 1), Script::Number) && !justSaidMotor(runs, at)
        && !isThreadSize(runs, at) && !isMCode(runs, at))
        return QStringLiteral("モーター");
    if (word == u"pH")
        return QStringLiteral("ペーハー");
    return latinReading(word);
}

QString numberReading(QStringView number, NumberUse use)
{
    const qsizetype point = number.indexOf(u'.');
    if (point < 0)
        return amount(number, use);
    // Before テン, イチ, ハチ and ジュー are said short: 1.5 イッテンゴー, 8.5 ハッテンゴー.
    QString whole = amount(number.first(point));
    const int value = number.first(point).toInt();
    if (isWholeAmount(number.first(point), NumberUse::Amount)
        && (value % 10 == 1 || value % 10 == 8 || value % 100 == 10))
        whole = whole.chopped(1) + u'ッ';
    return whole + QStringLiteral("テン") + digitByDigit(number.sliced(point + 1));
}

QString numberReadingAt(const QList<ScriptRun> &runs, qsizetype at)
{
    const bool modelName
        = isHyphen(adjacent(runs, at, -1)) && isScript(adjacent(runs, at - 1, -1), Script::Latin);
    const ScriptRun *letters = adjacent(runs, at, -1);
    const bool standard = isScript(letters, Script::Latin)
        && std::any_of(std::begin(kStandards), std::end(kStandards), [&](const char16_t *name) {
               return sameWord(letters->text.toString() + runs[at].text.toString(), name);
           });
    if (modelName || standard)
        return digitByDigit(runs[at].text);
    const ScriptRun *before = neighbour(runs, at, -1);
    const ScriptRun *formula = adjacent(runs, at, -1);
    if (runs[at].text == u"2" && isScript(formula, Script::Latin)
        && std::any_of(std::begin(kFormulas), std::end(kFormulas),
            [&](const char16_t *element) { return formula->text == QStringView(element); }))
        return QStringLiteral("ツー");
    const bool counted = (isScript(before, Script::Japanese) && endsWithAny(before->text, kCountWords))
        || (at + 1 < runs.size() && isUnitAfterNumber(runs, at + 1));
    return numberReading(runs[at].text, counted ? NumberUse::Count : NumberUse::Amount);
}

QString floorReadingAt(const QList<ScriptRun> &runs, qsizetype at)
{
    const ScriptRun *floor = adjacent(runs, at, 1);
    if (!isScript(floor, Script::Latin) || floor->text != u"F"
        || isScript(adjacent(runs, at + 1, 1), Script::Latin))
        return QString();
    return countReading(runs[at].text, U'階');
}

QString perUnitReadingAt(const QList<ScriptRun> &runs, qsizetype at)
{
    if (runs[at].text != u"/" || at == 0 || at + 1 >= runs.size())
        return QString();
    if (runs[at + 1].script == Script::Japanese) {
        const auto per = std::find_if(std::begin(kPerTimes), std::end(kPerTimes),
            [&](const LatinWord &entry) { return runs[at + 1].text == QStringView(entry.word); });
        const bool afterCount = isScript(adjacent(runs, at, -1), Script::Japanese)
            && isScript(adjacent(runs, at - 1, -1), Script::Number);
        return per != std::end(kPerTimes) && afterCount
            ? QStringLiteral("パー ") + QString::fromUtf16(per->reading)
            : QString();
    }
    if (runs[at + 1].script != Script::Latin)
        return QString();
    const bool afterUnit = isUnitAfterNumber(runs, at - 1)
        || (runs[at - 1].text == u"㎥" && isScript(adjacent(runs, at - 1, -1), Script::Number));
    const auto per = std::find_if(std::begin(kPerUnits), std::end(kPerUnits),
        [&](const LatinWord &entry) { return sameWord(runs[at + 1].text, entry.word); });
    if (!afterUnit || per == std::end(kPerUnits))
        return QString();
    return QStringLiteral("パー ") + QString::fromUtf16(per->reading);
}

QString counterReading(char32_t counter)
{
    const Counter *known = findCounter(counter);
    return known ? QString::fromUtf16(known->reading) : QString();
}

QString countReading(QStringView number, char32_t counter)
{
    const Counter *known = findCounter(counter);
    if (!known || !isWholeAmount(number, NumberUse::Count))
        return QString();
    const QString reading = amount(number, NumberUse::Count);
    if (*known->afterGemination) {
        const QString shortened = geminated(number.toInt(), reading);
        if (!shortened.isEmpty())
            return shortened + QString::fromUtf16(known->afterGemination);
    }
    // 4本 is ヨンホン: ヨン alone leaves 本 unvoiced.
    const bool voiced = reading.endsWith(u'ン') && (known->afterYon || !reading.endsWith(u"ヨン"));
    return reading + QString::fromUtf16(voiced ? known->afterN : known->reading);
}

QString symbolReading(QStringView folded, qsizetype at)
{
    const char32_t symbol = codePointAt(folded, at).value;
    if (std::find(std::begin(kMinusSigns), std::end(kMinusSigns), symbol) != std::end(kMinusSigns)) {
        if (isAsciiDigit(characterAt(folded, at - 1)) && isAsciiDigit(characterAt(folded, at + 1)))
            return QStringLiteral("ノ");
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
        const bool afterVowel = !blankPending && !spoken.isEmpty() && endsWithVowel(spoken.back().unicode());
        const bool speakable = (character >= U'ぁ' && character <= U'ゖ')
            || (character >= U'ァ' && character <= U'ヺ') || (character == kLongVowelMark && afterVowel);
        if (!speakable)
            continue;
        if (blankPending)
            spoken += u' ';
        blankPending = false;
        spoken += QChar(character);
    }
    return spoken;
}

QString spokenLongVowels(QStringView kana)
{
    constexpr char16_t oRow[] = u"オォコゴソゾトドノホボポモヨョロヲ";
    QString spoken = kana.toString();
    for (qsizetype at = 1; at < spoken.size(); ++at)
        if (spoken[at] == u'ウ' && QStringView(oRow).contains(spoken[at - 1]))
            spoken[at] = u'ー';
    return spoken;
}

QString withVoicedFirstSound(QStringView kana)
{
    constexpr char16_t voiceless[] = u"カキクケコサシスセソタチツテトハヒフヘホ";
    constexpr char16_t voiced[] = u"ガギグゲゴザジズゼゾダヂヅデドバビブベボ";
    QString said = kana.toString();
    const qsizetype at = said.isEmpty() ? -1 : QStringView(voiceless).indexOf(said.front());
    if (at >= 0)
        said.front() = QChar(voiced[at]);
    return said;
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
