#pragma once

#include <QString>
#include <memory>

struct mecab_t;

namespace orvanel {

// Spells text the way the Japanese voice reads it well. The voice reads kana, ASCII
// digits and letters, but says a kanji as an English phrase; so every word written
// with anything but ASCII becomes its katakana pronunciation from MeCab's dictionary
// (the one the system's mecabrc names). Blanks, carriage returns, ASCII and words the
// dictionary does not know stay as they are. Full-width letters and digits and
// half-width kana are first folded to their usual forms (NFKC).
class KanaReading {
public:
    // Without a UTF-8 dictionary the text is only folded.
    KanaReading();
    ~KanaReading();
    KanaReading(const KanaReading &) = delete;
    KanaReading &operator=(const KanaReading &) = delete;

    bool hasDictionary() const { return tagger_ != nullptr; }
    QString toKana(const QString &text) const;

private:
    struct TaggerDeleter {
        void operator()(mecab_t *tagger) const;
    };
    std::unique_ptr<mecab_t, TaggerDeleter> tagger_;
};

} // namespace orvanel
