#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace orvanel {

class IniFile;

// Which serial device each port number COM1 to COM32 stands for.
//
// A settings section "Ports" with keys "COM1" to "COM32" names the devices outright; when
// it names any, those are the only ports. Without it the serial devices the system
// reports are numbered from COM1 on: USB adapters first (/dev/ttyUSB*, then /dev/ttyACM*),
// then the on-board ports (/dev/ttyS*), each group by its device number.
class PortMap {
public:
    static constexpr int kHighestPort = 32;

    static PortMap fromSettings(const IniFile &settings);
    static PortMap fromDevices(const QStringList &devicePaths);
    void assign(int number, const QString &devicePath) { devices_.insert(number, devicePath); }

    // Empty when the number names no device.
    QString devicePath(int number) const { return devices_.value(number); }

private:
    QMap<int, QString> devices_;
};

// The port list: "COM" + n + "." for every port 0 to 32 that can be opened now.
QStringList buildPortList(const PortMap &ports, const std::function<bool(const QString &)> &canOpen);

// The port number of a port-list entry: its text without the first three and the last
// character, read as a decimal integer; 4 when that is not a number.
int portNumberOfEntry(const QString &entry);

// The strict probe: the device opens now (and is closed again at once).
bool canOpenSerialDevice(const QString &devicePath);

} // namespace orvanel
