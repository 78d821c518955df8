/*
 * Builds the window font from the shared family name.
 */
#include "ui/UiFonts.h"

namespace orvanel {

QFont uiFont(int pixelSize, bool bold)
{
    QFont font(QString::fromLatin1(kUiFontFamily));
    // Guides Qt's substitute when the family is missing.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace orvanel
