/*
 * Builds an announcement by appending in spoken order: the relay number spelled out, the optional
 * comment unchanged, then an ending chosen from the state.
 */
#include "speech/SpokenText.h"

namespace orvanel {

namespace {

// The reading of a digit or upper-case hex letter; null for every other character.
const char16_t *digitReading(QChar character)
{
    switch (character.unicode()) {
    case u'0':
        return u"ゼロ";
    case u'1':
        return u"イチ";
    case u'2':
        return u"ニイ";
    case u'3':
        return u"サン";
    case u'4':
        return u"ヨン";
    case u'5':
        return u"ゴオ";
    case u'6':
        return u"ロク";
    case u'7':
        return u"ナナ";
    case u'8':
        return u"ハチ";
    case u'9':
        return u"キュウ";
    case u'A':
        return u"エイ";
    case u'B':
        return u"ビイ";
    case u'C':
        return u"シイ";
    case u'D':
        return u"デー";
    case u'E':
        return u"イイ";
    case u'F':
        return u"エフ";
    default:
        return nullptr;
    }
}

} // namespace

QString spokenDigits(const QString &text)
{
    QString spoken;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (const char16_t *reading = digitReading(text[i])) {
            spoken += QStringView(reading);
        } else {
            // Without a reading the character stays as it is, so a lower-case a remains a; an
            // unpaired surrogate is copied alone.
            spoken += text[i];
            // A character outside the basic plane is one character: no blank inside it.
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                spoken += text[++i];
        }
        // The last character gets its blank too: 0A becomes "ゼロ エイ ", which keeps the number apart
        // from a comment that follows.
        spoken += u' ';
    }
    return spoken;
}

QString announcementText(const LastChangeTexts &lastChange, bool withComment)
{
    QString text = spokenDigits(lastChange.relay);
    // An empty comment still adds its carriage return.
    if (withComment)
        text += lastChange.comment + u'\r';
    // The match is exact, so an empty state or a lower-case "on" also ends in オフ.
    text += lastChange.state == u"ON" ? QStringLiteral("、オオン") : QStringLiteral("、オフ");
    return text;
}

} // namespace orvanel
