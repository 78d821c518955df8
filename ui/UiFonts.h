#pragma once

#include <QFont>
#include <QString>

namespace orvanel {

// The window font: a face with Japanese glyphs and clear Latin digits, installed with the
// program, at a character height of 12 pixels.
inline constexpr char kUiFontFamily[] = "Noto Sans CJK JP";

QFont uiFont(int pixelSize, bool bold = false);

} // namespace orvanel
