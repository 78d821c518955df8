/*
 * Builds the map from port numbers to serial devices, either from the settings or from the devices
 * the system reports, and derives the port list from it. The number in an entry's text leads back
 * to its device through portNumberOfEntry() and devicePath().
 */
#include "remote/PortMap.h"

#include "core/IniFile.h"
#include "core/IntegerParsing.h"

#include <QRegularExpression>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <algorithm>

namespace orvanel {

namespace {

// Sort key of a device for the default numbering: the group, then the device's number.
std::pair<int, int> defaultOrder(const QString &path)
{
    static const QRegularExpression pattern(QStringLiteral("^/dev/tty(USB|ACM|S)(\\d+)$"));
    const auto match = pattern.match(path);
    // Rank 3 marks a path that fromDevices() leaves out.
    if (!match.hasMatch())
        return { 3, 0 };
    const QString group = match.captured(1);
    const int groupRank = group == u"USB" ? 0 : group == u"ACM" ? 1 : 2;
    return { groupRank, match.captured(2).toInt() };
}

} // namespace

PortMap PortMap::fromSettings(const IniFile &settings)
{
    PortMap named;
    for (int number = 1; number <= kHighestPort; ++number) {
        const QString path
            = settings.readString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(number), QString());
        if (!path.trimmed().isEmpty())
            named.assign(number, path.trimmed());
    }
    // One named port is enough to turn detection off: with only COM3 set, COM1 names no device.
    if (!named.devices_.isEmpty())
        return named;

    QStringList devices;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        devices << info.systemLocation();
    return fromDevices(devices);
}

PortMap PortMap::fromDevices(const QStringList &devicePaths)
{
    QStringList candidates;
    for (const QString &path : devicePaths)
        if (defaultOrder(path).first < 3)
            candidates << path;
    // Compares numbers, not text: ttyUSB2, ttyUSB10 and ttyACM0 become COM1, COM2 and COM3.
    std::sort(candidates.begin(), candidates.end(),
        [](const QString &a, const QString &b) { return defaultOrder(a) < defaultOrder(b); });
    // Done before numbering, so that a device reported twice does not use up two ports.
    candidates.removeDuplicates();
    PortMap ports;
    for (int i = 0; i < candidates.size() && i < kHighestPort; ++i)
        ports.assign(i + 1, candidates[i]);
    return ports;
}

// Ports keep their numbers when others cannot be opened, so the list may read "COM1.", "COM3.".
QStringList buildPortList(const PortMap &ports, const std::function<bool(const QString &)> &canOpen)
{
    QStringList entries;
    for (int number = 0; number <= PortMap::kHighestPort; ++number) {
        const QString path = ports.devicePath(number);
        if (number > 0 && !path.isEmpty() && canOpen(path))
            entries << QStringLiteral("COM%1.").arg(number);
    }
    return entries;
}

int portNumberOfEntry(const QString &entry)
{
    // "COM12." becomes "12." and then "12"; an empty entry stays empty and gives 4.
    QString number = entry.mid(3);
    number.chop(1);
    return integerOr(number, 4);
}

bool canOpenSerialDevice(const QString &devicePath)
{
    QSerialPort port(devicePath);
    if (!port.open(QIODevice::ReadWrite))
        return false;
    port.close();
    return true;
}

} // namespace orvanel
