#include "plc/PlcLink.h"

#include "app/Errors.h"
#include "app/IniFile.h"
#include "plc/SimulatedPlc.h"

namespace orvanel {

std::unique_ptr<PlcAccess> createPlcAccess(const IniFile &settings)
{
    const QString link = settings.readString(QStringLiteral("PLC"), QStringLiteral("Link"), QString()).trimmed();
    if (link.isEmpty() || link.compare(u"simulator", Qt::CaseInsensitive) == 0)
        return std::make_unique<SimulatedPlc>(true);
    throw PlcError(QStringLiteral("設定ファイル %1 の [PLC] Link=%2 は不明なリンクです")
                       .arg(settings.path(), link));
}

} // namespace orvanel
