/*
 * Turns the settings into a PLC link in two steps. plcLinkOfSettings reads the "PLC" section
 * through PlcSection, checks its values and fills a PlcLinkChoice; createPlcAccess then builds the
 * matching backend from that choice. A serial port name stays as written in the choice and is
 * exchanged for a device path only in the second step, so a missing "Ports" entry shows up there
 * and not while the choice is read. Settings that are refused throw PlcError before a backend is
 * made.
 */
#include "plc/PlcLink.h"

#include "core/Errors.h"
#include "core/IniFile.h"
#include "core/IntegerParsing.h"
#include "core/Logging.h"
#include "plc/HostLinkPlc.h"
#include "plc/SimulatedPlc.h"

#include <QRegularExpression>

namespace orvanel {

namespace {

const QString kSection = QStringLiteral("PLC");

// The settings' "PLC" section, each failure named by file and key.
class PlcSection {
public:
    explicit PlcSection(const IniFile &settings)
        : settings_(settings)
    {
    }

    QString value(const QString &key) const
    {
        // Absent and blank keys look the same to callers: both come back as empty text.
        return settings_.readString(kSection, key, QString()).trimmed();
    }

    QString required(const QString &key, const QString &meaning) const
    {
        QString text = value(key);
        if (text.isEmpty())
            throw PlcError(QStringLiteral("設定ファイル %1 の [PLC] に %2 (%3) がありません")
                               .arg(settings_.path(), key, meaning));
        return text;
    }

    // Declared noreturn because either ends with this call and has no return after it.
    [[noreturn]] void refuse(const QString &key, const QString &text, const QString &allowed) const
    {
        throw PlcError(QStringLiteral("設定ファイル %1 の [PLC] %2=%3 は使えません: %4")
                           .arg(settings_.path(), key, text, allowed));
    }

    // One of two numbers, the first when the key is absent.
    int either(const QString &key, int usual, int other) const
    {
        const QString text = value(key);
        // Compared as text and not as a number, so "08" is refused where "8" is accepted.
        if (text.isEmpty() || text == QString::number(usual))
            return usual;
        if (text == QString::number(other))
            return other;
        refuse(key, text, QStringLiteral("%1 か %2 です").arg(usual).arg(other));
    }

private:
    // Held by reference: the settings must outlive the section.
    const IniFile &settings_;
};

PlcLinkChoice ethernetLink(const PlcSection &section, const IniFile &settings)
{
    PlcLinkChoice choice;
    choice.kind = PlcLinkChoice::Kind::Ethernet;
    choice.host = section.required(QStringLiteral("Host"), QStringLiteral("PLC のホスト名またはアドレス"));
    const QString portText = section.value(QStringLiteral("Port"));
    const std::int32_t port = portText.isEmpty() ? hostlink::kDefaultPort : integerOr(portText, 0);
    // The range is tested on 32 bits, before the cast below, where 70000 would wrap to 4464 and
    // pass for a port. The 0 given to integerOr as its second argument fails the same test.
    if (port < 1 || port > 65535)
        throw PlcError(
            QStringLiteral("設定ファイル %1 の [PLC] Port=%2 は 1 から 65535 のポート番号ではありません")
                .arg(settings.path(), portText));
    choice.port = static_cast<std::uint16_t>(port);
    return choice;
}

PlcLinkChoice serialLink(const PlcSection &section)
{
    PlcLinkChoice choice;
    choice.kind = PlcLinkChoice::Kind::Serial;
    SerialLine &line = choice.serial;
    line.device = section.required(QStringLiteral("Device"), QStringLiteral("PLC をつなぐシリアルデバイス"));
    // An absent key leaves the field as SerialLine initialises it; only text that is present has
    // to be one of the known choices.
    if (const QString baud = section.value(QStringLiteral("Baud")); !baud.isEmpty()) {
        const std::optional<std::int32_t> rate = serialBaud(baud);
        if (!rate)
            section.refuse(QStringLiteral("Baud"), baud, serialBaudList() + QStringLiteral(" のどれかです"));
        line.baud = *rate;
    }
    if (const QString parity = section.value(QStringLiteral("Parity")); !parity.isEmpty()) {
        const std::optional<SerialLine::Parity> chosen = serialParity(parity);
        if (!chosen)
            section.refuse(QStringLiteral("Parity"), parity, QStringLiteral("even, none, odd のどれかです"));
        line.parity = *chosen;
    }
    line.dataBits = section.either(QStringLiteral("DataBits"), 8, 7);
    line.stopBits = section.either(QStringLiteral("StopBits"), 1, 2);
    return choice;
}

// A port name "COM3" stands for the device the section "Ports" names; a path for itself.
QString serialDevicePath(const QString &device, const IniFile &settings)
{
    static const QRegularExpression portName(
        QStringLiteral("^COM([0-9]+)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = portName.match(device);
    if (!match.hasMatch())
        return device;
    // Going through toInt drops leading zeros, and the prefix is written in capitals: "com03"
    // looks up the key COM3.
    const QString key = QStringLiteral("COM%1").arg(match.captured(1).toInt());
    QString path = settings.readString(QStringLiteral("Ports"), key, QString()).trimmed();
    if (path.isEmpty())
        throw PlcError(QStringLiteral(
            "PLC のデバイス %1 は設定ファイル %2 の [Ports] にありません (%3=/dev/ttyUSB0 のように書きます)")
                           .arg(device, settings.path(), key));
    return path;
}

} // namespace

bool reconnectOfSettings(const IniFile &settings)
{
    return PlcSection(settings).either(QStringLiteral("Reconnect"), 0, 1) == 1;
}

PlcLinkChoice plcLinkOfSettings(const IniFile &settings)
{
    const PlcSection section(settings);
    const QString link = section.value(QStringLiteral("Link"));
    // Logged before the name is tested, so an unknown link is named in the log too, ahead of the
    // throw at the end.
    qCInfo(lcPlc).noquote() << "PLC link from" << settings.path() << ":"
                            << (link.isEmpty() ? "simulator" : link);
    // A default PlcLinkChoice is already the simulator, and none of the other link keys are read
    // for it.
    if (link.isEmpty() || link.compare(u"simulator", Qt::CaseInsensitive) == 0)
        return {};
    if (link.compare(u"hostlink", Qt::CaseInsensitive) == 0)
        return ethernetLink(section, settings);
    if (link.compare(u"hostlink-serial", Qt::CaseInsensitive) == 0)
        return serialLink(section);
    throw PlcError(QStringLiteral(
        "設定ファイル %1 の [PLC] Link=%2 は不明なリンクです (simulator, hostlink, hostlink-serial のどれか)")
                       .arg(settings.path(), link));
}

std::unique_ptr<PlcAccess> createPlcAccess(const PlcLinkChoice &choice, const IniFile &settings)
{
    switch (choice.kind) {
    case PlcLinkChoice::Kind::Ethernet:
        return std::make_unique<HostLinkPlc>(choice.host, choice.port);
    case PlcLinkChoice::Kind::Serial: {
        // A copy, since the choice is const and its device may still be a port name; the backend
        // is given the line with the path filled in.
        SerialLine line = choice.serial;
        line.device = serialDevicePath(line.device, settings);
        return std::make_unique<HostLinkPlc>(std::move(line));
    }
    case PlcLinkChoice::Kind::Simulator:
        break;
    }
    return std::make_unique<SimulatedPlc>(true);
}

std::unique_ptr<PlcAccess> createPlcAccess(const IniFile &settings)
{
    // The settings serve twice: for the choice itself and for the "Ports" lookup of a serial
    // device.
    return createPlcAccess(plcLinkOfSettings(settings), settings);
}

} // namespace orvanel
