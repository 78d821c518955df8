/*
 * Walks the text once, copying what needs no mending and swapping a kana run that holds a palatal
 * r for the engine's own phoneme names in double brackets.
 */
#include "speech/EspeakInput.h"

#include "speech/EspeakEngine.h"

#include <QRegularExpression>

namespace orvanel {

namespace {

bool isKanaOfAWord(QChar character)
{
    // The long mark counts as kana, so カンリョー stays one run and is converted whole.
    return (character >= u'ぁ' && character <= u'ゖ') || (character >= u'ァ' && character <= u'ヺ')
        || character == u'ー';
}

bool hasPalatalR(QStringView word)
{
    // Starts at 1 because each step looks back one character; an empty or one-character word has
    // no pair to find.
    for (qsizetype at = 1; at < word.size(); ++at)
        if ((word[at - 1] == u'リ' || word[at - 1] == u'り')
            && QStringView(u"ャュョゃゅょ").contains(word[at]))
            return true;
    return false;
}

} // namespace

QString withoutStrayA(const QString &names)
{
    // The stress marks ' and , may stand on either side of the a.
    static const QRegularExpression strayA(QStringLiteral("(r`_j[',]*)a(?=[',]*[aou])"));
    // The lookahead leaves the following vowel unconsumed, so of two a's one stays.
    return QString(names).replace(strayA, QStringLiteral("\\1"));
}

QString espeakInput(const QString &text, EspeakEngine &engine)
{
    QString input;
    input.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = at;
        while (end < text.size() && isKanaOfAWord(text[end]))
            ++end;
        // A character outside kana goes on alone, and at must advance here or the loop would not
        // end.
        if (end == at) {
            input += text[at] == u'[' || text[at] == u']' ? QChar(u' ') : text[at];
            ++at;
            continue;
        }
        const QStringView word = QStringView(text).sliced(at, end - at);
        if (hasPalatalR(word))
            input += QStringLiteral("[[") + withoutStrayA(engine.phonemeNames(word.toString()))
                + QStringLiteral("]]");
        else
            input += word;
        at = end;
    }
    return input;
}

} // namespace orvanel
