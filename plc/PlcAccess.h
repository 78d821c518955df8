#pragma once

#include <QString>
#include <cstdint>

namespace orvanel {

// Device kinds of ReadDevice and WriteDevice.
enum DeviceKind : int {
    RelayDevice = 0, // one relay: value 1 for ON, 0 for OFF
    ChannelWordDevice = 25, // the 16 relays of a channel as one word, bit k = relay strNo + k
};

// The program's access to the PLC. Call order: setPeer, setPLC, Connect, then Active.
// A failing member throws PlcError and returns nothing.
class PlcAccess {
public:
    virtual ~PlcAccess() = default;

    virtual void setPeer(const QString &peer) = 0;
    virtual void setPLC(std::int32_t modelCode) = 0;
    virtual void Connect() = 0;
    virtual bool Active() const = 0;
    virtual void Disconnect() = 0;
    virtual std::int32_t ReadDevice(int device, const QString &strNo) = 0;
    virtual void WriteDevice(int device, const QString &strNo, std::int32_t lValue) = 0;

    // The serial device the link runs on, so that no other link opens it too; empty for a
    // link without one.
    virtual QString serialDevice() const { return {}; }
};

} // namespace orvanel
