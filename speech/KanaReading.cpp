#include "speech/KanaReading.h"

#include <QByteArray>
#include <QByteArrayView>
#include <mecab.h>

namespace orvanel {

namespace {

// IPA dictionary features: part of speech (4 fields), conjugation (2), base form,
// reading, pronunciation. Unknown words carry only the first seven.
constexpr int kReadingField = 7;
constexpr int kPronunciationField = 8;

bool isAscii(QByteArrayView bytes)
{
    for (const char byte : bytes)
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    return true;
}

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

QByteArrayView spokenForm(const mecab_node_t &node)
{
    const QByteArrayView surface(node.surface, node.length);
    if (isAscii(surface))
        return surface;
    const QByteArrayView kana = spokenKana(QByteArrayView(node.feature));
    return kana.isEmpty() ? surface : kana;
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

KanaReading::KanaReading()
    : tagger_(loadUtf8Tagger())
{
}

KanaReading::~KanaReading() = default;

QString KanaReading::toKana(const QString &text) const
{
    const QByteArray folded = text.normalized(QString::NormalizationForm_KC).toUtf8();
    if (!tagger_)
        return QString::fromUtf8(folded);
    const mecab_node_t *node = mecab_sparse_tonode2(tagger_.get(), folded.constData(), folded.size());
    if (!node)
        return QString::fromUtf8(folded);

    QByteArray spoken;
    spoken.reserve(folded.size() * 2);
    const char *cursor = folded.constData();
    const char *const end = folded.constEnd();
    for (; node; node = node->next) {
        const bool word = node->stat != MECAB_BOS_NODE && node->stat != MECAB_EOS_NODE;
        if (!word || node->surface < cursor || node->surface + node->length > end)
            continue;
        spoken.append(cursor, node->surface - cursor); // the blanks MeCab passes over
        spoken.append(spokenForm(*node));
        cursor = node->surface + node->length;
    }
    spoken.append(cursor, end - cursor);
    return QString::fromUtf8(spoken);
}

} // namespace orvanel
