#pragma once

#include "speech/CompoundRules.h"
#include "speech/KanjiReadings.h"

#include <QByteArrayView>
#include <QString>
#include <memory>

struct mecab_t;

namespace orvanel {

// The shop floor's words that MeCab's dictionary lacks or reads otherwise (開端 カイタン,
// 出口 デグチ, 切 キリ), compiled at build time from speech/shop-floor-words.csv. The
// program looks for it beside its executable: share/orvanel/ in the build tree,
// ../share/orvanel/ once installed (and from the build tree's tests and benchmarks).
inline constexpr const char *kShopFloorDictionaryName = "shop-floor-words.dic";

// Debian's IPA dictionary in UTF-8, which the reading stage opens whatever the system's
// default names (MECABRC, /etc/mecabrc, the mecab-dictionary alternative): its feature
// columns are the ones read here, and the shop-floor dictionary is compiled for it. UniDic
// as the default, for one, has other columns, and every kanji word would go unread.
inline constexpr const char *kIpaDictionary = "/var/lib/mecab/dic/ipadic-utf8";

// Where the shop-floor dictionary lies for a program in `executableFolder`; empty when it
// is in neither place.
QString shopFloorDictionary(const QString &executableFolder);

// The shop-floor dictionary of this program, found from its executable's folder; empty
// when it is missing or no application object tells the folder.
QString shopFloorDictionary();

// The reading stage between a comment and the Japanese voice: spells the comment in kana
// the way an engineer says it, so that the voice neither switches to English nor names a
// character instead of reading it. The comment is folded and cut where its script changes
// (ReadingRules); kana and kanji are read as words with MeCab's IPA dictionary and the
// shop-floor dictionary over it, mended where MeCab cuts a compound apart (CompoundRules),
// a kanji they do not read with KanjiReadings; Latin letters, numbers and symbols by their
// rules, a number with the counter or unit after it. The words are kept apart by blanks
// where the script changes, so that the voice never runs one into the next.
class KanaReading {
public:
    // Without the IPA dictionary in UTF-8 at `systemDictionary` every kanji is read on its
    // own (kana and Latin letters as ever); without the kanji readings a kanji the
    // dictionary does not read is left out; without the shop-floor dictionary (an empty
    // path, a missing or broken file) MeCab reads with its own alone. None of them says
    // anything but a note in the speech log.
    explicit KanaReading(KanjiReadings kanji = KanjiReadings(),
        const QString &userDictionary = shopFloorDictionary(),
        const QString &systemDictionary = QString::fromLatin1(kIpaDictionary));
    ~KanaReading();
    KanaReading(const KanaReading &) = delete;
    KanaReading &operator=(const KanaReading &) = delete;

    bool hasDictionary() const { return tagger_ != nullptr; }
    bool hasUserDictionary() const { return hasUserDictionary_; }
    QString toKana(const QString &comment) const;

private:
    // A number right before a run of kana and kanji: its digits and its reading alone.
    struct NumberBefore {
        QStringView digits;
        QString reading;
    };
    QString japaneseReading(QStringView words, const NumberBefore &number = {}) const;
    QList<WordPiece> wordPieces(QStringView words) const;

    struct TaggerDeleter {
        void operator()(mecab_t *tagger) const;
    };
    std::unique_ptr<mecab_t, TaggerDeleter> tagger_;
    bool hasUserDictionary_ = false;
    KanjiReadings kanji_;
};

} // namespace orvanel
