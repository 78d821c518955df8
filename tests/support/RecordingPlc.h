#pragma once

#include "plc/SimulatedPlc.h"

#include <QStringList>

namespace orvanel::test {

// The simulated PLC that also records every relay call it gets, as the caller named the
// relay.
class RecordingPlc : public SimulatedPlc {
public:
    std::int32_t readDevice(int device, const QString &strNo) override
    {
        calls << QStringLiteral("read %1 %2").arg(device).arg(strNo);
        return SimulatedPlc::readDevice(device, strNo);
    }
    void writeDevice(int device, const QString &strNo, std::int32_t lValue) override
    {
        calls << QStringLiteral("write %1 %2 %3").arg(device).arg(strNo).arg(lValue);
        SimulatedPlc::writeDevice(device, strNo, lValue);
    }

    QStringList calls;
};

} // namespace orvanel::test
