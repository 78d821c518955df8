#pragma once

#include <QString>
#include <cstdint>

namespace orvanel {

// Device kinds of readDevice and writeDevice.
enum DeviceKind : int {
    RelayDevice = 0, // one relay: value 1 for ON, 0 for OFF
    ChannelWordDevice = 25, // the 16 relays of a channel as one word, bit k = relay strNo + k
};

// The program's access to the PLC. Call order: setPeer, setModel, connect, then isActive.
// A failing member throws PlcError and returns nothing.
class PlcAccess {
public:
    virtual ~PlcAccess() = default;

    virtual void setPeer(const QString &peer) = 0;
    virtual void setModel(std::int32_t modelCode) = 0;
    virtual void connect() = 0;
    virtual bool isActive() const = 0;
    virtual void disconnect() = 0;
    virtual std::int32_t readDevice(int device, const QString &strNo) = 0;
    virtual void writeDevice(int device, const QString &strNo, std::int32_t lValue) = 0;

    // The serial device the link runs on, so that no other link opens it too; empty for a
    // link without one.
    virtual QString serialDevice() const { return {}; }
};

} // namespace orvanel
