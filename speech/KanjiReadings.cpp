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

// The kana of the i row for each of the u row, where a verb's stem form ends (巻く マキ).
QChar stemEnding(QChar uRow)
{
    constexpr char16_t uKana[] = u"うくぐすつぬぶむる";
    constexpr char16_t iKana[] = u"いきぎしちにびみり";
    const qsizetype at = QStringView(uKana).indexOf(uRow);
    return at < 0 ? uRow : QChar(iKana[at]);
}

bool isOfERowOrIRow(QChar kana)
{
    return QStringView(u"いきぎしじちぢにひびぴみりえけげせぜてでねへべぺめれ").contains(kana);
}

// A kun reading token (ま.く, あ.げる, はこ, -ばた) in the form a compound takes it: a
// verb's stem form (マキ, アゲ), an adjective's stem (たか.い タカ), a noun as it is.
QString kunReadingOf(QStringView token)
{
    QString reading = token.toString().remove(u'-');
    const qsizetype dot = reading.indexOf(u'.');
    if (dot >= 0) {
        const QString okurigana = reading.sliced(dot + 1);
        reading.truncate(dot);
        if (okurigana.endsWith(u'る') && okurigana.size() >= 2
            && isOfERowOrIRow(okurigana[okurigana.size() - 2]))
            reading += okurigana.chopped(1); // 上げる あげ
        else if (!okurigana.endsWith(u'い') || okurigana.size() > 1)
            reading += okurigana.chopped(1) + stemEnding(okurigana.back()); // 巻く まき, 回す まわし
    }
    return spokenLongVowels(toKatakana(reading));
}

// An on reading as MeCab's pronunciations write it: a ウ that lengthens a sound of the o or
// the u row as ー (ジョウ ジョー, ニュウ ニュー).
QString saidLong(const QString &reading)
{
    QString said = spokenLongVowels(reading);
    for (qsizetype at = 1; at < said.size(); ++at)
        if (said[at] == u'ウ' && QStringView(u"ウクグスズツヅヌフブプムユュル").contains(said[at - 1]))
            said[at] = u'ー';
    return said;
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

// The forms an on reading takes inside a compound: as it is, with its first sound voiced
// (ソー ゾー), with its last sound doubled before the next (ダツ ダッ).
QStringList compoundForms(const QString &reading)
{
    QStringList forms { reading };
    const QString voiced = withVoicedFirstSound(reading);
    if (voiced != reading)
        forms << voiced;
    if (reading.size() > 1 && QStringView(u"ツクチキ").contains(reading.back()))
        forms << reading.chopped(1) + u'ッ';
    return forms;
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
    KanjiEntry entry;
    entry.kanji = first.front();
    for (const QStringView token : tokens.sliced(2)) {
        if (token.startsWith(u'{') || token == u"T1" || token == u"T2")
            break; // meanings and the readings used only in names
        const QStringView bare = token.startsWith(u'-') ? token.sliced(1) : token;
        if (startsWithKatakana(bare))
            entry.onReadings.append(saidLong(token.toString().remove(u'-')));
        else if (startsWithHiragana(bare)) {
            entry.kunReadings.append(kunReadingOf(token));
            if (token.contains(u'.'))
                entry.stemReadings.append(entry.kunReadings.back());
        }
    }
    if (entry.reading().isEmpty())
        return std::nullopt;
    return entry;
}

KanjiReadings::KanjiReadings(const QString &file)
{
    QFile source(file);
    if (source.size() <= kLargestFile && source.open(QIODevice::ReadOnly))
        for (const QString &line : eucJpLines(source.readAll()))
            if (const std::optional<KanjiEntry> entry = kanjidicEntry(line))
                entries_.insert(entry->kanji, *entry);
    if (entries_.isEmpty())
        qCInfo(lcSpeech).noquote() << "no kanji readings in" << file;
}

QString KanjiReadings::spell(QStringView text) const
{
    QString spelled;
    for (const char32_t character : text.toUcs4()) {
        if (isKanji(character))
            spelled += entries_.value(character).reading();
        else
            spelled += QString::fromUcs4(&character, 1);
    }
    return spelled;
}

bool KanjiReadings::isOnReading(QStringView kanji, QStringView kana) const
{
    // Which lengths of the kana the kanji so far can take, kanji by kanji.
    QList<bool> reached(kana.size() + 1, false);
    reached[0] = true;
    for (const char32_t character : kanji.toUcs4()) {
        QList<bool> next(kana.size() + 1, false);
        const QStringList readings = entries_.value(character).onReadings;
        for (qsizetype at = 0; at < kana.size(); ++at) {
            if (!reached[at])
                continue;
            for (const QString &reading : readings)
                for (const QString &form : compoundForms(reading))
                    if (kana.sliced(at).startsWith(form))
                        next[at + form.size()] = true;
        }
        reached = next;
    }
    return !kanji.isEmpty() && reached.back();
}

} // namespace orvanel
