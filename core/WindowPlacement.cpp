/*
 * Converts the window's size and maximised state to settings entries and back, checking on reading
 * only, and fits a size to a screen.
 */
#include "core/WindowPlacement.h"

namespace orvanel {

namespace {

constexpr char16_t kSection[] = u"Window";
constexpr char16_t kWidthKey[] = u"Width";
constexpr char16_t kHeightKey[] = u"Height";
constexpr char16_t kMaximizedKey[] = u"Maximized";

// The fallback 0 fails isExtent and is not 1, so it yields no size and not maximised.
std::int32_t readKey(const IniFile &settings, const char16_t *key)
{
    return settings.readInteger(QString::fromUtf16(kSection), QString::fromUtf16(key), 0);
}

IniFile::Entry entry(const char16_t *key, std::int32_t value)
{
    return { QString::fromUtf16(kSection), QString::fromUtf16(key), QString::number(value) };
}

bool isExtent(std::int32_t pixels)
{
    return pixels >= 1 && pixels <= kMaxWindowExtent;
}

} // namespace

WindowPlacement readWindowPlacement(const IniFile &settings)
{
    WindowPlacement placement;
    const std::int32_t width = readKey(settings, kWidthKey);
    const std::int32_t height = readKey(settings, kHeightKey);
    // Both must pass: 800 by 0 gives no size, not half of one.
    if (isExtent(width) && isExtent(height))
        placement.size = QSize(width, height);
    placement.maximized = readKey(settings, kMaximizedKey) == 1;
    return placement;
}

std::vector<IniFile::Entry> windowPlacementEntries(const WindowPlacement &placement)
{
    std::vector<IniFile::Entry> entries;
    if (placement.size) {
        entries.push_back(entry(kWidthKey, placement.size->width()));
        entries.push_back(entry(kHeightKey, placement.size->height()));
    }
    // Written for false too, so that an earlier 1 does not linger.
    entries.push_back(entry(kMaximizedKey, placement.maximized ? 1 : 0));
    return entries;
}

QSize sizeWithin(QSize size, QSize available)
{
    // Each side is cut separately: 1920x1080 within 1280x1200 gives 1280x1080. An empty available
    // area would shrink the window to nothing, so it is ignored.
    return available.isValid() && !available.isEmpty() ? size.boundedTo(available) : size;
}

} // namespace orvanel
