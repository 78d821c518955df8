#include "plc/RelayAddress.h"

#include "core/Errors.h"
#include "plc/HostLinkProtocol.h"
#include "plc/PrintableText.h"

namespace orvanel {

RelayAddress RelayAddress::fromText(QStringView text)
{
    if (!hostlink::isRelayNumberText(text.toString().toStdString()))
        throw PlcError(QStringLiteral("リレー番号 \"%1\" は PLC に送れません: %2 桁までの数字だけが使えます")
                           .arg(printable(text.toString()))
                           .arg(kMaxDigits));
    return RelayAddress(text.toString());
}

RelayAddress RelayAddress::fromNumber(std::int64_t relay, int minimumDigits)
{
    const QString text = QString::number(relay);
    return fromText(relay < 0 ? text : text.rightJustified(minimumDigits, u'0'));
}

} // namespace orvanel
