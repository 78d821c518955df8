/*
 * Cuts long text for display without splitting a surrogate pair; the added "…" can bring a shown
 * text to 1001 units.
 */
#include "core/ShownText.h"

namespace orvanel {

QStringView leadingCharacters(QStringView text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype end = limit;
    // text[end] exists here, since the text is longer than limit.
    if (end > 0 && text[end - 1].isHighSurrogate() && text[end].isLowSurrogate())
        --end;
    return text.first(end);
}

QString shownText(const QString &text)
{
    if (text.size() <= kShownCharacters)
        return text;
    return leadingCharacters(text, kShownCharacters).toString() + u'…';
}

} // namespace orvanel
