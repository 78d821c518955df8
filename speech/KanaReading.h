#pragma once

#include "speech/KanjiReadings.h"

#include <QByteArrayView>
#include <QString>
#include <memory>

struct mecab_t;

namespace orvanel {

// The reading stage between a comment and the Japanese voice: spells the comment in kana
// the way an engineer says it, so that the voice neither switches to English nor names a
// character instead of reading it. The comment is folded and cut where its script changes
// (ReadingRules); kana and kanji are read as words with MeCab's dictionary (the one the
// system's mecabrc names), a kanji it does not read with KanjiReadings; Latin letters,
// numbers and symbols by their rules. The words are kept apart by blanks where the script
// changes, so that the voice never runs one into the next.
class KanaReading {
public:
    // Without MeCab's UTF-8 dictionary every kanji is read on its own; without the kanji
    // readings a kanji the dictionary does not read is left out. Neither says anything.
    explicit KanaReading(KanjiReadings kanji = KanjiReadings());
    ~KanaReading();
    KanaReading(const KanaReading &) = delete;
    KanaReading &operator=(const KanaReading &) = delete;

    bool hasDictionary() const { return tagger_ != nullptr; }
    QString toKana(const QString &comment) const;

private:
    QString japaneseReading(QStringView words) const;
    QString wordReading(const QString &surface, QByteArrayView feature) const;

    struct TaggerDeleter {
        void operator()(mecab_t *tagger) const;
    };
    std::unique_ptr<mecab_t, TaggerDeleter> tagger_;
    KanjiReadings kanji_;
};

} // namespace orvanel
