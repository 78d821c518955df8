#include "speech/CompoundRules.h"

#include "speech/ReadingRules.h"

#include <QList>
#include <algorithm>

namespace orvanel {

namespace {

struct KanjiReading {
    char32_t kanji;
    const char16_t *reading;
};

// Single kanji as an I/O list means them when they stand alone: states (入/切, 有/無, 空),
// colours, a level (低), the suffix 中 written apart (通電 中). A lone kanji not here is read
// as the dictionary's common noun (上 ウエ) or on its own (閉 ヘイ).
constexpr KanjiReading kKanjiReading[] = {
    { U'入', u"イリ" },
    { U'切', u"キリ" },
    { U'開', u"カイ" },
    { U'閉', u"ヘイ" },
    { U'空', u"カラ" },
    { U'有', u"アリ" },
    { U'無', u"ナシ" },
    { U'黄', u"キイロ" },
    { U'中', u"チュー" },
    { U'低', u"テイ" },
    { U'抜', u"ヌキ" },
    { U'締', u"シメ" },
    { U'緩', u"ユルメ" },
    { U'品', u"ヒン" },
    { U'相', u"ソー" },
    { U'端', u"タン" },
    { U'数', u"スー" },
};

// The kanji of a valve's or a door's state, read so wherever they stand as a piece of their
// own (開確認 カイカクニン, 扉閉 トビラヘイ).
constexpr KanjiReading kStateKanji[] = {
    { U'開', u"カイ" },
    { U'閉', u"ヘイ" },
};

// The kanji's reading in one of the tables above, or empty.
template <std::size_t size> QString readingIn(const KanjiReading (&table)[size], char32_t character)
{
    const auto known = std::find_if(std::begin(table), std::end(table),
        [&](const KanjiReading &entry) { return entry.kanji == character; });
    return known == std::end(table) ? QString() : QString::fromUtf16(known->reading);
}

// What the rules know of a piece of a compound from MeCab's reading of it.
enum class PieceReading {
    On, // the kanji's on readings (製 セイ, 死点 シテン)
    Kun, // a kun reading, a name's or another (函 ハコ, 荷重 ニオモ)
    Stem, // a verb's or adjective's stem, its ending left off (吊 ツ, 巻 マキ)
    Unread, // none
};

bool isKanjiOnly(QStringView text)
{
    const QList<uint> characters = text.toUcs4();
    return !characters.isEmpty() && std::all_of(characters.begin(), characters.end(), [](uint character) {
        return isKanji(character) || character == U'々';
    });
}

bool isSingleKanji(const WordPiece &piece)
{
    return piece.surface.toUcs4().size() == 1 && isKanji(piece.surface.toUcs4().front());
}

char32_t kanjiOf(const WordPiece &piece)
{
    return piece.surface.toUcs4().front();
}

PieceReading readingOf(const WordPiece &piece, const KanjiReadings &kanji)
{
    if (piece.kana.isEmpty())
        return PieceReading::Unread;
    if (!isSingleKanji(piece))
        return kanji.isOnReading(piece.surface, piece.kana) ? PieceReading::On : PieceReading::Kun;
    const KanjiEntry entry = kanji.entry(kanjiOf(piece));
    if (piece.kind == WordKind::Inflected || entry.stemReadings.contains(piece.kana))
        return PieceReading::Stem;
    return kanji.isOnReading(piece.surface, piece.kana) ? PieceReading::On : PieceReading::Kun;
}

// The stem that MeCab's cut-off reading of a verb starts (吊 ツ ツリ, 取 ト トリ), or the
// reading itself.
QString fullStem(const WordPiece &piece, const KanjiEntry &entry)
{
    const auto stem = std::find_if(entry.stemReadings.begin(), entry.stemReadings.end(),
        [&](const QString &reading) { return reading.startsWith(piece.kana); });
    return stem == entry.stemReadings.end() ? piece.kana : *stem;
}

// A lone kanji as the I/O list means it.
QString loneReading(const WordPiece &piece, const KanjiReadings &kanji)
{
    const char32_t character = kanjiOf(piece);
    if (QString table = readingIn(kKanjiReading, character); !table.isEmpty())
        return table;
    if (piece.kind == WordKind::Word && !piece.kana.isEmpty())
        return piece.kana;
    const QString own = kanji.entry(character).reading();
    return own.isEmpty() ? piece.kana : own;
}

// The second kanji of a compound verb written without its endings, after a verb's stem
// (巻上 マキアゲ, 吹出 フキダシ, 乗込 ノリコミ).
constexpr KanjiReading kVerbEndings[] = {
    { U'上', u"アゲ" },
    { U'下', u"サゲ" },
    { U'出', u"ダシ" },
    { U'込', u"コミ" },
    { U'付', u"ツケ" },
    { U'取', u"トリ" },
    { U'入', u"イレ" },
    { U'替', u"カエ" },
    { U'換', u"カエ" },
    { U'戻', u"モドシ" },
    { U'抜', u"ヌキ" },
    { U'止', u"ドメ" },
    { U'切', u"キリ" },
    { U'寄', u"ヨセ" },
    { U'合', u"アワセ" },
    { U'返', u"カエシ" },
    { U'落', u"オトシ" },
    { U'降', u"オロシ" },
    { U'卸', u"オロシ" },
};

// The piece's reading as a compound verb's second part, or empty.
QString verbEnding(const WordPiece &piece)
{
    return isSingleKanji(piece) ? readingIn(kVerbEndings, kanjiOf(piece)) : QString();
}

// The pieces [begin, end) are one compound of kanji: each suspect piece takes the kind of
// its neighbours.
void readCompound(QList<WordPiece> &pieces, qsizetype begin, qsizetype end, const KanjiReadings &kanji)
{
    QList<PieceReading> readings;
    for (qsizetype at = begin; at < end; ++at)
        readings << readingOf(pieces[at], kanji);
    const auto readingAt
        = [&](qsizetype at) { return at >= begin && at < end ? readings[at - begin] : PieceReading::Unread; };
    const auto isSingleAt
        = [&](qsizetype at) { return at >= begin && at < end && isSingleKanji(pieces[at]); };
    for (qsizetype at = begin; at < end; ++at) {
        WordPiece &piece = pieces[at];
        const PieceReading reading = readingAt(at);
        if (!isSingleKanji(piece) || reading == PieceReading::On
            || (piece.attached && reading != PieceReading::Stem))
            continue;
        const KanjiEntry entry = kanji.entry(kanjiOf(piece));
        const auto onAt
            = [&](qsizetype near) { return readingAt(near) == PieceReading::On && isSingleAt(near); };
        const bool besideOn = onAt(at - 1) || onAt(at + 1);
        const bool besideStem
            = readingAt(at - 1) == PieceReading::Stem || readingAt(at + 1) == PieceReading::Stem;
        const bool besideKun = readingAt(at - 1) == PieceReading::Kun || besideStem
            || (isSingleAt(at + 1)
                && (readingAt(at + 1) != PieceReading::On || !verbEnding(pieces[at + 1]).isEmpty()));
        const QString on = entry.onReadings.value(0);
        if (const QString state = readingIn(kStateKanji, kanjiOf(piece)); !state.isEmpty()) {
            piece.kana = state;
        } else if (reading == PieceReading::Stem) {
            if (besideKun || !besideOn || on.isEmpty())
                piece.kana = fullStem(piece, entry);
            else
                piece.kana = on;
        } else if (((piece.kind == WordKind::Name && !besideStem) || besideOn) && !on.isEmpty()) {
            piece.kana = on;
        }
    }
}

// After a piece read as a verb's stem, the kanji of a compound verb's second part.
void readVerbEndings(QList<WordPiece> &pieces, qsizetype begin, qsizetype end, const KanjiReadings &kanji)
{
    for (qsizetype at = begin + 1; at < end; ++at) {
        const WordPiece &before = pieces[at - 1];
        if (!isSingleKanji(before) || !isSingleKanji(pieces[at])
            || !kanji.entry(kanjiOf(before)).stemReadings.contains(before.kana))
            continue;
        if (QString ending = verbEnding(pieces[at]); !ending.isEmpty())
            pieces[at].kana = ending;
    }
}

bool isGeminating(QStringView reading)
{
    return reading.size() > 1 && (reading.back() == u'ツ' || reading.back() == u'ク');
}

// A doubled sound where an on reading ending in ツ (or ク before k) meets the next piece:
// ダツ キ ダッキ.
void doubleSounds(QList<WordPiece> &pieces, qsizetype begin, qsizetype end, const KanjiReadings &kanji)
{
    for (qsizetype at = begin; at + 1 < end; ++at) {
        WordPiece &piece = pieces[at];
        const QString &next = pieces[at + 1].kana;
        if (!isSingleKanji(piece) || !isSingleKanji(pieces[at + 1]) || !isGeminating(piece.kana)
            || next.isEmpty() || !kanji.isOnReading(piece.surface, piece.kana))
            continue;
        const QChar after = next.front();
        const bool voicelessK = QStringView(u"カキクケコ").contains(after);
        const bool voiceless = voicelessK || QStringView(u"サシスセソタチツテトハヒフヘホ").contains(after);
        if (piece.kana.back() == u'ツ' ? voiceless : voicelessK)
            piece.kana.back() = u'ッ';
    }
}

} // namespace

void readCompounds(QList<WordPiece> &pieces, const KanjiReadings &kanji)
{
    for (qsizetype begin = 0; begin < pieces.size();) {
        qsizetype end = begin;
        while (end < pieces.size() && isKanjiOnly(pieces[end].surface))
            ++end;
        if (end == begin) {
            ++begin;
            continue;
        }
        const bool glued
            = (begin > 0 && pieces[begin - 1].prefix) || (end < pieces.size() && pieces[end].attached);
        if (end - begin == 1 && isSingleKanji(pieces[begin]) && !glued) {
            pieces[begin].kana = loneReading(pieces[begin], kanji);
        } else {
            readCompound(pieces, begin, end, kanji);
            readVerbEndings(pieces, begin, end, kanji);
            doubleSounds(pieces, begin, end, kanji);
        }
        begin = end;
    }
}

QString joinedReading(const QList<WordPiece> &pieces)
{
    QString spoken;
    bool previousHasKanji = false;
    bool gluesToNext = false;
    for (qsizetype at = 0; at < pieces.size(); ++at) {
        const WordPiece &piece = pieces[at];
        const QList<uint> characters = piece.surface.toUcs4();
        const bool hasKanji = std::any_of(characters.begin(), characters.end(), isKanji);
        // A verb written in hiragana after a kanji is that word's ending (段ばらし).
        const bool ending = piece.kind == WordKind::Inflected && previousHasKanji
            && std::all_of(
                characters.begin(), characters.end(), [](uint c) { return c >= U'ぁ' && c <= U'ゖ'; });
        if (at > 0 && hasKanji != previousHasKanji && !piece.attached && !gluesToNext && !ending)
            spoken += u' ';
        spoken += piece.kana;
        previousHasKanji = hasKanji;
        gluesToNext = piece.prefix || piece.kana.endsWith(u'ッ');
    }
    return spoken;
}

} // namespace orvanel
