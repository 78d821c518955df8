#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace orvanel {

// How a PLC's serial port is set: the device and its character frame. The defaults are
// those a KV-series PLC's port leaves the factory with.
struct SerialLine {
    enum class Parity { None, Even, Odd };

    static constexpr std::int32_t kDefaultBaud = 9600;
    static constexpr std::array<std::int32_t, 5> kBauds { 9600, 19200, 38400, 57600, 115200 };

    QString device; // a device path
    std::int32_t baud = kDefaultBaud;
    Parity parity = Parity::Even;
    int dataBits = 8; // 8 or 7
    int stopBits = 1; // 1 or 2
};

// The baud rate a text names when it is one the link supports.
std::optional<std::int32_t> serialBaud(const QString &text);
// "even", "none" or "odd", in any case.
std::optional<SerialLine::Parity> serialParity(const QString &text);
// "9600, 19200, 38400, 57600, 115200", for messages.
QString serialBaudList();

} // namespace orvanel
