#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <optional>

namespace orvanel {

// One reading for each kanji, for a kanji that the word dictionary reads only inside longer
// words (閉, 開 alone). The source is KANJIDIC as Debian installs it: a plain text file,
// one kanji a line with its on and kun readings, in EUC-JP. It is read, never copied.
class KanjiReadings {
public:
    static constexpr const char *kSystemFile = "/usr/share/edict/kanjidic";

    // A missing or unreadable file gives no readings, silently: speech goes on without
    // them.
    explicit KanjiReadings(const QString &file = QString::fromLatin1(kSystemFile));

    bool isEmpty() const { return readings_.isEmpty(); }

    // The text with each kanji in its reading; a kanji without one is left out, so that
    // no kanji reaches the voice. Other characters stay.
    QString spell(QStringView text) const;

private:
    QHash<char32_t, QString> readings_;
};

struct KanjiEntry {
    char32_t kanji;
    QString reading;
};

// A KANJIDIC line's kanji and its reading in katakana as it is said: the first on reading,
// which is how a kanji standing for a word in an I/O list is said (閉 ヘイ, 端 タン, 上
// ジョー); without one, the first kun reading up to its okurigana. Nothing for a comment
// line or a kanji without readings.
std::optional<KanjiEntry> kanjidicEntry(QStringView line);

} // namespace orvanel
