#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace orvanel {

// A kanji's readings in katakana as they are said: its on readings (閉 ヘイ, 上 ジョー)
// and its kun readings in the form a compound takes them, a verb's as its stem form (巻く
// マキ, 上げる アゲ), a noun's as it is (函 ハコ).
struct KanjiEntry {
    char32_t kanji = 0;
    QStringList onReadings;
    QStringList kunReadings;
    QStringList stemReadings; // the kun readings of its verbs and adjectives

    // How the kanji is read alone: the first on reading, which is how a kanji standing for
    // a word in an I/O list is said (閉 ヘイ, 端 タン); without one, the first kun reading.
    QString reading() const { return onReadings.isEmpty() ? kunReadings.value(0) : onReadings.front(); }
};

// The readings of each kanji, for a kanji that the word dictionary reads only inside longer
// words (閉, 開 alone) and for the compounds it cuts apart. The source is KANJIDIC as
// Debian installs it: a plain text file, one kanji a line with its on and kun readings, in
// EUC-JP. It is read, never copied.
class KanjiReadings {
public:
    static constexpr const char *kSystemFile = "/usr/share/edict/kanjidic";

    // A missing or unreadable file gives no readings, with a note in the speech log:
    // speech goes on without them.
    explicit KanjiReadings(const QString &file = QString::fromLatin1(kSystemFile));

    bool isEmpty() const { return entries_.isEmpty(); }

    // The text with each kanji in its reading alone; a kanji without one is left out, so
    // that no kanji reaches the voice. Other characters stay.
    QString spell(QStringView text) const;

    // The kanji's readings, or an empty entry for a character KANJIDIC does not hold.
    KanjiEntry entry(char32_t kanji) const { return entries_.value(kanji); }

    // Whether the kana are the kanji read one by one in on readings, as a Sino-Japanese
    // compound is (製函 セイカン, 脱気 ダッキ, 死点 シテン): each kanji may take its voiced
    // first sound or a doubled last one.
    bool isOnReading(QStringView kanji, QStringView kana) const;

private:
    QHash<char32_t, KanjiEntry> entries_;
};

// A KANJIDIC line's kanji with its readings (the name readings after T1 and T2 left out);
// nothing for a comment line or a kanji without readings.
std::optional<KanjiEntry> kanjidicEntry(QStringView line);

} // namespace orvanel
