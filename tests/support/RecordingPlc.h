#pragma once

#include "plc/SimulatedPlc.h"

#include <QStringList>

namespace orvanel::test {

// The simulated PLC that also records every relay call it gets, as the caller named the
// relay.
class RecordingPlc : public SimulatedPlc {
public:
    std::int32_t readDevice(DeviceKind kind, const RelayAddress &relay) override
    {
        calls << QStringLiteral("read %1 %2").arg(int(kind)).arg(relay.text());
        return SimulatedPlc::readDevice(kind, relay);
    }
    void readWords(const RelayAddress &first, std::span<std::uint16_t> words) override
    {
        calls << QStringLiteral("read words %1 %2").arg(first.text()).arg(words.size());
        SimulatedPlc::readWords(first, words);
    }
    void writeDevice(DeviceKind kind, const RelayAddress &relay, std::int32_t value) override
    {
        calls << QStringLiteral("write %1 %2 %3").arg(int(kind)).arg(relay.text()).arg(value);
        SimulatedPlc::writeDevice(kind, relay, value);
    }

    QStringList calls;
};

} // namespace orvanel::test
