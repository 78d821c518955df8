#include "core/WindowPlacement.h"

namespace orvanel {

namespace {

constexpr char16_t kSection[] = u"Window";
constexpr char16_t kWidthKey[] = u"Width";
constexpr char16_t kHeightKey[] = u"Height";
constexpr char16_t kMaximizedKey[] = u"Maximized";

std::int32_t readKey(const IniFile &settings, const char16_t *key)
{
    return settings.readInteger(QString::fromUtf16(kSection), QString::fromUtf16(key), 0);
}

void writeKey(IniFile &settings, const char16_t *key, std::int32_t value)
{
    settings.writeInteger(QString::fromUtf16(kSection), QString::fromUtf16(key), value);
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
    if (isExtent(width) && isExtent(height))
        placement.size = QSize(width, height);
    placement.maximized = readKey(settings, kMaximizedKey) == 1;
    return placement;
}

void writeWindowPlacement(IniFile &settings, const WindowPlacement &placement)
{
    if (placement.size) {
        writeKey(settings, kWidthKey, placement.size->width());
        writeKey(settings, kHeightKey, placement.size->height());
    }
    writeKey(settings, kMaximizedKey, placement.maximized ? 1 : 0);
}

QSize sizeWithin(QSize size, QSize available)
{
    return available.isValid() && !available.isEmpty() ? size.boundedTo(available) : size;
}

} // namespace orvanel
