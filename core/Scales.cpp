/*
 * Converts scales between number and localized text, and derives a column width from one.
 */
#include "core/Scales.h"

#include <cmath>

namespace orvanel {

double readScale(const QString &text, double fallback, const QLocale &locale)
{
    QLocale strict = locale;
    strict.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = strict.toDouble(text, &ok);
    return ok ? value : fallback;
}

int commentColumnWidth(double widthScale)
{
    const double width = std::trunc(250.0 * widthScale);
    // Written as a negation so that NaN, which fails every comparison, also gives 0 and never
    // reaches the conversion to int.
    if (!(width >= 0.0))
        return 0;
    return width > 10000.0 ? 10000 : int(width);
}

QString scaleText(double scale, const QLocale &locale)
{
    return locale.toString(scale, 'g', QLocale::FloatingPointShortest);
}

} // namespace orvanel
