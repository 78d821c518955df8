#include "plc/PrintableText.h"

#include "plc/HostLinkProtocol.h"

namespace orvanel {

namespace {

constexpr int kShownCharacters = 32;

} // namespace

QString printable(std::string_view bytes)
{
    const QString shown = QString::fromStdString(hostlink::spelledOut(bytes));
    return shown.size() > kShownCharacters ? shown.left(kShownCharacters) + QStringLiteral("…") : shown;
}

QString printable(const QString &text)
{
    return printable(text.toStdString());
}

} // namespace orvanel
