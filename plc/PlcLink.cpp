#include "plc/PlcLink.h"

#include "core/Errors.h"
#include "core/IniFile.h"
#include "core/IntegerParsing.h"
#include "core/Logging.h"
#include "plc/HostLinkPlc.h"
#include "plc/SimulatedPlc.h"

namespace orvanel {

namespace {

const QString kSection = QStringLiteral("PLC");

std::unique_ptr<PlcAccess> createHostLink(const IniFile &settings)
{
    const QString host = settings.readString(kSection, QStringLiteral("Host"), QString()).trimmed();
    if (host.isEmpty())
        throw PlcError(
            QStringLiteral("設定ファイル %1 の [PLC] に Host (PLC のホスト名またはアドレス) がありません")
                .arg(settings.path()));
    const QString portText = settings.readString(kSection, QStringLiteral("Port"), QString()).trimmed();
    const std::int32_t port = portText.isEmpty() ? hostlink::kDefaultPort : integerOr(portText, 0);
    if (port < 1 || port > 65535)
        throw PlcError(
            QStringLiteral("設定ファイル %1 の [PLC] Port=%2 は 1 から 65535 のポート番号ではありません")
                .arg(settings.path(), portText));
    return std::make_unique<HostLinkPlc>(host, static_cast<std::uint16_t>(port));
}

} // namespace

std::unique_ptr<PlcAccess> createPlcAccess(const IniFile &settings)
{
    const QString link = settings.readString(kSection, QStringLiteral("Link"), QString()).trimmed();
    qCInfo(lcPlc).noquote() << "PLC link from" << settings.path() << ":"
                            << (link.isEmpty() ? "simulator" : link);
    if (link.isEmpty() || link.compare(u"simulator", Qt::CaseInsensitive) == 0)
        return std::make_unique<SimulatedPlc>(true);
    if (link.compare(u"hostlink", Qt::CaseInsensitive) == 0)
        return createHostLink(settings);
    throw PlcError(
        QStringLiteral("設定ファイル %1 の [PLC] Link=%2 は不明なリンクです (simulator か hostlink)")
            .arg(settings.path(), link));
}

} // namespace orvanel
