#pragma once

#include "core/IniFile.h"

#include <QSize>
#include <optional>

namespace orvanel {

// The main window's size and whether it was maximised, kept from one run to the next in
// the settings file's section "Window": keys "Width", "Height" (the size the window has
// when not maximised) and "Maximized" (1 or 0). The file's other lines stay as they are.
struct WindowPlacement {
    std::optional<QSize> size; // nothing: none stored, the window takes its own
    bool maximized = false;
    bool operator==(const WindowPlacement &) const = default;
};

// The largest width or height taken from the file; a stored size beyond it is not one a
// window had.
inline constexpr int kMaxWindowExtent = 100000;

// Cannot fail: a missing, unreadable or impossible size (not 1 to kMaxWindowExtent pixels
// each way) gives no size, a missing or unreadable state a window not maximised.
WindowPlacement readWindowPlacement(const IniFile &settings);
// The keys to write, with the settings (Settings::write): the size only when there is one.
std::vector<IniFile::Entry> windowPlacementEntries(const WindowPlacement &placement);

// The size cut down to what the screen offers, for a file written on a larger screen.
QSize sizeWithin(QSize size, QSize available);

} // namespace orvanel
