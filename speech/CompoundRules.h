#pragma once

#include "speech/KanjiReadings.h"

#include <QList>
#include <QString>

namespace orvanel {

// What MeCab's part of speech tells the compound rules about a word.
enum class WordKind {
    Word, // read as the dictionary has it
    Name, // a person's or a place's name
    Inflected, // a verb or adjective written as a lone kanji, its ending left off (吊, 取, 低)
    Unknown, // a word the dictionary cannot read
};

// One word of a run of kana and kanji as MeCab cut it, with its reading as said.
struct WordPiece {
    QString surface;
    QString kana;
    WordKind kind = WordKind::Word;
    bool attached = false; // a particle, auxiliary or suffix, said with the word before
    bool prefix = false; // a prefix, said with the word after
};

// Mends the readings that MeCab gives the kanji of an I/O list where it does not know the
// word, by the rules an engineer reads such words by:
// - A kanji that stands alone (no kanji beside it) is a word of its own: the I/O list's
//   (入 イリ, 低 テイ, 中 チュー), else the dictionary's common noun (上 ウエ), else its on
//   reading (閉 ヘイ).
// - A compound that MeCab cut into pieces is read as one word of one kind: a piece given a
//   kun or a name's reading, or a kanji whose ending was left off, next to a piece read
//   on, is read on too (製函機 セイカンキ, 荷重計 カジューケイ, 送給 ソーキュー); a kanji
//   whose ending was left off next to a kun piece is the stem of its verb (吊具 ツリグ,
//   霜取 シモトリ), and a kanji after such a stem is a verb's stem too (巻上 マキアゲ).
// - An on reading that ends in ツ or ク doubles before the next piece's k, s, t or h as
//   one word says it (脱気 ダッキ).
void readCompounds(QList<WordPiece> &pieces, const KanjiReadings &kanji);

// The pieces' readings strung together: a blank stands between a word written in kana and
// one written with kanji, except where a particle or suffix follows its word (ワークノ,
// タカサ), a prefix precedes one (モトエア) or a word ends in ッ (バッ気 バッキ).
QString joinedReading(const QList<WordPiece> &pieces);

} // namespace orvanel
