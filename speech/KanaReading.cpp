#include "speech/KanaReading.h"

#include "core/Logging.h"
#include "speech/CompoundRules.h"
#include "speech/ReadingRules.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <mecab.h>
#include <vector>

namespace orvanel {

namespace {

// IPA dictionary features: part of speech (4 fields), conjugation (2), base form,
// reading, pronunciation. Unknown words carry only the first seven.
constexpr int kReadingField = 7;
constexpr int kPronunciationField = 8;

// The pronunciation (ハンソー) sounds more natural than the reading (ハンソウ) and gives
// particles their spoken form (は as ワ); the reading serves when it is missing. Either is
// said with its long vowels (ザンリョウ ザンリョー), except a verb's, whose last ウ is
// said apart (オモウ).
QString spokenKana(QByteArrayView feature)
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
    const auto given
        = [&](int field) { return field < count && !fields[field].isEmpty() && fields[field] != "*"; };
    const int field = given(kPronunciationField) ? kPronunciationField : kReadingField;
    if (!given(field))
        return {};
    const QString kana = QString::fromUtf8(fields[field]);
    return feature.startsWith("動詞") ? kana : spokenLongVowels(kana);
}

// MeCab with the dictionary in `system` and the user dictionary over it, when one is
// named. No resource file is read (-r /dev/null): the system's mecabrc could name another
// dictionary or a user dictionary of another layout. The arguments go as a list, so that a
// path with blanks stays one.
mecab_t *newTagger(const QString &system, const QString &user)
{
    QByteArray program("orvanel");
    QByteArray resources[] = { "-r", "/dev/null", "-d", QFile::encodeName(system) };
    QByteArray option("-u");
    QByteArray path = QFile::encodeName(user);
    std::vector<char *> arguments { program.data() };
    for (QByteArray &resource : resources)
        arguments.push_back(resource.data());
    if (!user.isEmpty())
        arguments.insert(arguments.end(), { option.data(), path.data() });
    return mecab_new(int(arguments.size()), arguments.data());
}

mecab_t *loadUtf8Tagger(const QString &system, const QString &user, bool &withUserDictionary)
{
    mecab_t *tagger = newTagger(system, user);
    withUserDictionary = tagger && !user.isEmpty();
    if (!tagger && !user.isEmpty()) {
        const QString why = QString::fromUtf8(mecab_strerror(nullptr));
        tagger = newTagger(system, QString());
        if (tagger)
            qCInfo(lcSpeech).noquote() << "the shop-floor dictionary" << user << "cannot be loaded:" << why;
    }
    if (!tagger) {
        qCInfo(lcSpeech).noquote() << "MeCab's IPA dictionary cannot be opened at" << system << "("
                                   << mecab_strerror(nullptr) << "): every kanji is read on its own";
        return nullptr;
    }
    const mecab_dictionary_info_t *dictionary = mecab_dictionary_info(tagger);
    const QByteArray charset
        = dictionary ? QByteArray(dictionary->charset).toLower().replace('-', "") : QByteArray();
    if (charset != "utf8") {
        qCInfo(lcSpeech).noquote() << "the dictionary at" << system << "is in" << charset
                                   << "rather than UTF-8: every kanji is read on its own";
        mecab_destroy(tagger);
        return nullptr;
    }
    return tagger;
}

// The number and the word after it together, where the word is the number's counter
// alone (個, 分 whatever MeCab reads it as) or starts with the counter said as it is (回転
// カイテン, unlike 分割 ブンカツ); empty otherwise.
QString countedReading(QStringView number, const QString &surface, const QString &kana)
{
    if (number.isEmpty() || surface.isEmpty())
        return QString();
    const char32_t counter = surface.front().unicode();
    QString counted = countReading(number, counter);
    if (counted.isEmpty() || surface.size() == 1)
        return counted;
    const QString counterKana = counterReading(counter);
    return kana.startsWith(counterKana) ? counted + kana.sliced(counterKana.size()) : QString();
}

} // namespace

QString shopFloorDictionary(const QString &executableFolder)
{
    for (const char *folder : { "share/orvanel", "../share/orvanel" }) {
        const QFileInfo dictionary(executableFolder + u'/' + QLatin1StringView(folder) + u'/'
            + QLatin1StringView(kShopFloorDictionaryName));
        if (dictionary.isFile())
            return dictionary.canonicalFilePath();
    }
    return QString();
}

QString shopFloorDictionary()
{
    return QCoreApplication::instance() ? shopFloorDictionary(QCoreApplication::applicationDirPath())
                                        : QString();
}

void KanaReading::TaggerDeleter::operator()(mecab_t *tagger) const
{
    mecab_destroy(tagger);
}

KanaReading::KanaReading(KanjiReadings kanji, const QString &userDictionary, const QString &systemDictionary)
    : kanji_(std::move(kanji))
{
    bool withUserDictionary = false;
    tagger_.reset(loadUtf8Tagger(systemDictionary, userDictionary, withUserDictionary));
    hasUserDictionary_ = tagger_ && withUserDictionary;
    if (tagger_ && userDictionary.isEmpty())
        qCInfo(lcSpeech) << "no shop-floor dictionary beside the program: MeCab reads with its own alone";
}

KanaReading::~KanaReading() = default;

QString KanaReading::toKana(const QString &comment) const
{
    const QString folded = foldForReading(comment);
    const QList<ScriptRun> runs = splitByScript(folded);
    QString spoken;
    for (qsizetype at = 0; at < runs.size(); ++at) {
        const ScriptRun &run = runs[at];
        spoken += u' ';
        switch (run.script) {
        case Script::Japanese:
            spoken += japaneseReading(run.text);
            break;
        case Script::Latin:
            spoken += latinReadingAt(runs, at);
            break;
        case Script::Number:
            // A floor, or a counter may follow: the number is read with the words after it.
            if (const QString floor = floorReadingAt(runs, at); !floor.isEmpty()) {
                spoken += floor;
                ++at;
            } else if (at + 1 < runs.size() && runs[at + 1].script == Script::Japanese) {
                spoken += japaneseReading(runs[at + 1].text, { run.text, numberReadingAt(runs, at) });
                ++at;
            } else {
                spoken += numberReadingAt(runs, at);
            }
            break;
        case Script::Symbol:
            if (const QString per = perUnitReadingAt(runs, at); !per.isEmpty()) {
                spoken += per;
                ++at;
            } else {
                spoken += symbolReading(folded, run.text.data() - folded.data());
            }
            break;
        case Script::Blank:
            break;
        }
    }
    return speakableKana(spoken);
}

// Kana and kanji word by word, after the number that stands right before them, if any: the
// words as MeCab cuts them, mended where it cut a compound apart (readCompounds), then
// strung together. The number is a word of its own unless the first word counts it (100個
// ヒャッコ).
QString KanaReading::japaneseReading(QStringView words, const NumberBefore &number) const
{
    QString numberWord = number.reading.isEmpty() ? QString() : number.reading + u' ';
    if (!tagger_)
        return numberWord + kanji_.spell(words);
    QList<WordPiece> pieces = wordPieces(words);
    if (pieces.isEmpty())
        return numberWord;
    readCompounds(pieces, kanji_);
    for (WordPiece &piece : pieces)
        if (piece.kana.isEmpty())
            piece.kana = kanji_.spell(piece.surface);
    const QString counted = countedReading(number.digits, pieces.front().surface, pieces.front().kana);
    if (counted.isEmpty())
        return numberWord + joinedReading(pieces);
    pieces.front().kana = counted;
    return joinedReading(pieces);
}

// The words as MeCab cuts them, with their readings and what their parts of speech tell the
// compound rules.
QList<WordPiece> KanaReading::wordPieces(QStringView words) const
{
    const QByteArray utf8 = words.toUtf8();
    QList<WordPiece> pieces;
    for (const mecab_node_t *node = mecab_sparse_tonode2(tagger_.get(), utf8.constData(), utf8.size()); node;
         node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE)
            continue;
        const QByteArrayView feature(node->feature);
        WordPiece piece { QString::fromUtf8(node->surface, int(node->length)), spokenKana(feature) };
        if (piece.kana.isEmpty())
            piece.kind = WordKind::Unknown;
        else if (feature.startsWith("名詞,固有名詞"))
            piece.kind = WordKind::Name;
        else if (feature.startsWith("動詞") || feature.startsWith("形容詞"))
            piece.kind = WordKind::Inflected;
        piece.attached
            = feature.startsWith("助詞") || feature.startsWith("助動詞") || feature.startsWith("名詞,接尾");
        piece.prefix = feature.startsWith("接頭詞");
        pieces.append(piece);
    }
    return pieces;
}

} // namespace orvanel
