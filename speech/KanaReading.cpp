#include "speech/KanaReading.h"

#include "core/Logging.h"
#include "speech/ReadingRules.h"

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <mecab.h>

namespace orvanel {

namespace {

// IPA dictionary features: part of speech (4 fields), conjugation (2), base form,
// reading, pronunciation. Unknown words carry only the first seven.
constexpr int kReadingField = 7;
constexpr int kPronunciationField = 8;

// The pronunciation (ハンソー) sounds more natural than the reading (ハンソウ) and gives
// particles their spoken form (は as ワ); the reading serves when it is missing.
QByteArrayView spokenKana(QByteArrayView feature)
{
    QByteArrayView fields[kPronunciationField + 1];
    int count = 0;
    qsizetype start = 0;
    while (count <= kPronunciationField) {
        const qsizetype comma = feature.indexOf(',', start);
        fields[count++] = feature.sliced(start, (comma < 0 ? feature.size() : comma) - start);
        if (comma < 0)
            break;
        start = comma + 1;
    }
    for (const int field : { kPronunciationField, kReadingField })
        if (field < count && !fields[field].isEmpty() && fields[field] != "*")
            return fields[field];
    return {};
}

bool containsKanji(QStringView word)
{
    const QList<uint> characters = word.toUcs4();
    return std::any_of(characters.begin(), characters.end(), isKanji);
}

mecab_t *loadUtf8Tagger()
{
    mecab_t *tagger = mecab_new2("");
    if (!tagger)
        return nullptr;
    const mecab_dictionary_info_t *dictionary = mecab_dictionary_info(tagger);
    const QByteArray charset
        = dictionary ? QByteArray(dictionary->charset).toLower().replace('-', "") : QByteArray();
    if (charset != "utf8") {
        mecab_destroy(tagger);
        return nullptr;
    }
    return tagger;
}

} // namespace

void KanaReading::TaggerDeleter::operator()(mecab_t *tagger) const
{
    mecab_destroy(tagger);
}

KanaReading::KanaReading(KanjiReadings kanji)
    : tagger_(loadUtf8Tagger())
    , kanji_(std::move(kanji))
{
    if (!tagger_)
        qCInfo(lcSpeech) << "no UTF-8 MeCab dictionary: every kanji is read on its own";
}

KanaReading::~KanaReading() = default;

QString KanaReading::toKana(const QString &comment) const
{
    const QString folded = foldForReading(comment);
    QString spoken;
    for (const ScriptRun &run : splitByScript(folded)) {
        spoken += u' ';
        switch (run.script) {
        case Script::Japanese:
            spoken += japaneseReading(run.text);
            break;
        case Script::Latin:
            spoken += latinReading(run.text);
            break;
        case Script::Number:
            spoken += numberReading(run.text);
            break;
        case Script::Symbol:
            spoken += symbolReading(folded, run.text.data() - folded.data());
            break;
        case Script::Blank:
            break;
        }
    }
    return speakableKana(spoken);
}

// Kana and kanji word by word. A blank stands between a word written in kana and one
// written with kanji, except where a particle or suffix follows its word (ワークノ, タカサ)
// or a prefix precedes one (モトエア).
QString KanaReading::japaneseReading(QStringView words) const
{
    if (!tagger_)
        return kanji_.spell(words);
    const QByteArray utf8 = words.toUtf8();
    QString spoken;
    bool previousHasKanji = false;
    bool afterPrefix = false;
    for (const mecab_node_t *node = mecab_sparse_tonode2(tagger_.get(), utf8.constData(), utf8.size()); node;
         node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE)
            continue;
        const QString surface = QString::fromUtf8(node->surface, node->length);
        const QByteArrayView feature(node->feature);
        const bool hasKanji = containsKanji(surface);
        const bool attached = afterPrefix || feature.startsWith("助詞") || feature.startsWith("助動詞")
            || feature.startsWith("名詞,接尾");
        if (!spoken.isEmpty() && hasKanji != previousHasKanji && !attached)
            spoken += u' ';
        spoken += wordReading(surface, feature);
        previousHasKanji = hasKanji;
        afterPrefix = feature.startsWith("接頭詞");
    }
    return spoken;
}

// A kanji standing alone that the dictionary knows only as a person's name (温 アツシ, 開
// ヒラク) stands for a word in a comment, as does one it has no reading for: both are read
// on their own.
QString KanaReading::wordReading(const QString &surface, QByteArrayView feature) const
{
    const QByteArrayView kana = spokenKana(feature);
    const bool loneName = feature.startsWith("名詞,固有名詞,人名") && surface.toUcs4().size() == 1;
    if (kana.isEmpty() || loneName) {
        QString spelled = kanji_.spell(surface);
        if (kana.isEmpty() || !spelled.isEmpty())
            return spelled;
    }
    return QString::fromUtf8(kana);
}

} // namespace orvanel
