#include "speech/KanjiReadings.h"

#include "core/Logging.h"
#include "speech/ReadingRules.h"

#include <QFile>
#include <iconv.h>

namespace orvanel {

namespace {

// The file Debian ships is about a megabyte; anything far larger is not it.
constexpr qint64 kLargestFile = qint64(16) * 1024 * 1024;

bool startsWithKatakana(QStringView token)
{
    return !token.isEmpty() && token.front() >= u'ァ' && token.front() <= u'ヺ';
}

bool startsWithHiragana(QStringView token)
{
    return !token.isEmpty() && token.front() >= u'ぁ' && token.front() <= u'ゖ';
}

// A reading token without its prefix and suffix marks (-) and its okurigana (.じる), in
// katakana as it is said (ジョウ ジョー).
QString readingOf(QStringView token)
{
    QString reading = token.toString().remove(u'-');
    const qsizetype okurigana = reading.indexOf(u'.');
    if (okurigana >= 0)
        reading.truncate(okurigana);
    return spokenLongVowels(toKatakana(reading));
}

// The lines of an EUC-JP file; a line that does not convert is left out.
QStringList eucJpLines(const QByteArray &bytes)
{
    QStringList lines;
    const iconv_t converter = iconv_open("UTF-8", "EUC-JP");
    if (converter
        == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr): iconv's failure value
        return lines;
    QByteArray utf8;
    for (QByteArray line : bytes.split('\n')) {
        // A character takes at most half as many bytes again in UTF-8.
        utf8.resize(line.size() * 3 / 2 + 4);
        char *in = line.data();
        std::size_t inLeft = line.size();
        char *out = utf8.data();
        std::size_t outLeft = utf8.size();
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        if (iconv(converter, &in, &inLeft, &out, &outLeft) != std::size_t(-1))
            lines.append(QString::fromUtf8(utf8.constData(), utf8.size() - qsizetype(outLeft)));
    }
    iconv_close(converter);
    return lines;
}

} // namespace

std::optional<KanjiEntry> kanjidicEntry(QStringView line)
{
    const QList<QStringView> tokens = line.split(u' ', Qt::SkipEmptyParts);
    if (tokens.size() < 2)
        return std::nullopt;
    const QList<uint> first = tokens.front().toUcs4();
    if (first.size() != 1 || !isKanji(first.front()))
        return std::nullopt;
    const char32_t kanji = first.front();
    QString kun;
    for (const QStringView token : tokens.sliced(2)) {
        if (token.startsWith(u'{') || token == u"T1" || token == u"T2")
            break; // meanings and the readings used only in names
        const QStringView bare = token.startsWith(u'-') ? token.sliced(1) : token;
        if (startsWithKatakana(bare))
            return KanjiEntry { kanji, readingOf(token) };
        if (kun.isEmpty() && startsWithHiragana(bare))
            kun = readingOf(token);
    }
    if (kun.isEmpty())
        return std::nullopt;
    return KanjiEntry { kanji, kun };
}

KanjiReadings::KanjiReadings(const QString &file)
{
    QFile source(file);
    if (source.size() <= kLargestFile && source.open(QIODevice::ReadOnly))
        for (const QString &line : eucJpLines(source.readAll()))
            if (const std::optional<KanjiEntry> entry = kanjidicEntry(line))
                readings_.insert(entry->kanji, entry->reading);
    if (readings_.isEmpty())
        qCInfo(lcSpeech).noquote() << "no kanji readings in" << file;
}

QString KanjiReadings::spell(QStringView text) const
{
    QString spelled;
    for (const char32_t character : text.toUcs4()) {
        if (isKanji(character))
            spelled += readings_.value(character);
        else
            spelled += QString::fromUcs4(&character, 1);
    }
    return spelled;
}

} // namespace orvanel
