#include "plc/SerialLine.h"

#include <QStringList>
#include <algorithm>

namespace orvanel {

std::optional<std::int32_t> serialBaud(const QString &text)
{
    bool isNumber = false;
    const int baud = text.trimmed().toInt(&isNumber);
    if (isNumber
        && std::find(SerialLine::kBauds.begin(), SerialLine::kBauds.end(), baud) != SerialLine::kBauds.end())
        return baud;
    return std::nullopt;
}

std::optional<SerialLine::Parity> serialParity(const QString &text)
{
    const QString name = text.trimmed().toLower();
    if (name == u"even")
        return SerialLine::Parity::Even;
    if (name == u"none")
        return SerialLine::Parity::None;
    if (name == u"odd")
        return SerialLine::Parity::Odd;
    return std::nullopt;
}

QString serialBaudList()
{
    QStringList bauds;
    for (const std::int32_t baud : SerialLine::kBauds)
        bauds << QString::number(baud);
    return bauds.join(QStringLiteral(", "));
}

} // namespace orvanel
