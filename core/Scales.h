#pragma once

#include <QLocale>
#include <QString>

namespace orvanel {

// A scale typed by the user, in the number format of the given locale; the fallback
// when the text is not a number.
double readScale(const QString &text, double fallback, const QLocale &locale = QLocale());

// 250 x the width scale, truncated; held to 0..10000 pixels.
int commentColumnWidth(double widthScale);

// The shortest decimal text of a scale in the given locale ("2" for 2.0).
QString scaleText(double scale, const QLocale &locale = QLocale());

} // namespace orvanel
