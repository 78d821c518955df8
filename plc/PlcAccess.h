#pragma once

#include "plc/RelayAddress.h"

#include <QString>
#include <cstdint>

namespace orvanel {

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
    virtual std::int32_t readDevice(DeviceKind kind, const RelayAddress &relay) = 0;
    virtual void writeDevice(DeviceKind kind, const RelayAddress &relay, std::int32_t value) = 0;

    // The serial device the link runs on, so that no other link opens it too; empty for a
    // link without one.
    virtual QString serialDevice() const { return {}; }
};

} // namespace orvanel
