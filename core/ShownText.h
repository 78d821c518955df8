#pragma once

#include <QString>

namespace orvanel {

// A comment may hold megabytes, and laying out such a text holds the window for seconds
// and takes gigabytes. Where a text is shown it is cut to this many characters, which
// fill the widest comment column; what is stored stays whole.
inline constexpr qsizetype kShownCharacters = 1000;

// The text's first characters, at most limit UTF-16 units of it: a character outside the
// basic plane is kept whole or left out, never split.
QStringView leadingCharacters(QStringView text, qsizetype limit);

// The text as shown: whole up to kShownCharacters, else its leading characters and "…".
QString shownText(const QString &text);

} // namespace orvanel
