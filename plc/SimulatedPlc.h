#pragma once

#include "plc/PlcAccess.h"

#include <QHash>
#include <cstdint>
#include <functional>
#include <optional>

namespace orvanel {

// A PLC held in memory: every relay number keeps the value last written to it (0 at
// start). With the demo on, a few relays of the first channels follow a slow pattern
// that a newcomer can watch: a running light over relays 0000 to 0007 (one step a
// second) and relay 0100 blinking (one second on, one off). Those relays are driven by
// the "PLC program": writes to them do not stick.
class SimulatedPlc : public PlcAccess {
public:
    using Clock = std::function<std::int64_t()>; // milliseconds

    enum class ConnectOutcome { Links, StaysInactive, Throws };

    explicit SimulatedPlc(bool demo = false, Clock clock = {});

    void setPeer(const QString &peer) override;
    void setModel(std::int32_t modelCode) override;
    void connect() override;
    bool isActive() const override { return active_; }
    void disconnect() override;
    std::int32_t readDevice(DeviceKind kind, const RelayAddress &relay) override;
    void writeDevice(DeviceKind kind, const RelayAddress &relay, std::int32_t value) override;
    // All the words in one read, as a PLC answers a consecutive read.
    void readWords(const RelayAddress &first, std::span<std::uint16_t> words) override;
    ReadCost readCost() const override { return readCost_; }

    // Direct access for tests and the demo, bypassing the link.
    void setRelay(std::int64_t relay, std::int32_t value);
    std::int32_t relay(std::int64_t relay) const;
    void setWord(std::int64_t firstRelay, std::uint32_t word);
    // A relay that the PLC program holds at a value: writes to it do not stick.
    void force(std::int64_t relay, std::int32_t value);
    void release(std::int64_t relay) { forced_.remove(relay); }

    // Failures on request.
    void setConnectOutcome(ConnectOutcome outcome) { connectOutcome_ = outcome; }
    // The n-th read from now (1 = the next one; a readWords is one) throws; 0 cancels.
    void failReadNumber(int n) { failingRead_ = n; }
    // The cost the link claims, for planning the reads: a network's by default.
    void setReadCost(const ReadCost &cost) { readCost_ = cost; }
    // The link drops: isActive becomes false and every call throws until connect.
    void dropLink() { active_ = false; }

    const QString &peer() const { return peer_; }
    std::int32_t modelCode() const { return modelCode_; }
    int readCount() const { return readCount_; }
    int writeCount() const { return writeCount_; }

private:
    void requireLink() const;
    void countRead(const RelayAddress &relay);
    std::int32_t channelWord(std::int64_t first) const;
    std::int32_t currentValue(std::int64_t relay) const;
    std::optional<std::int32_t> demoValue(std::int64_t relay) const;

    bool demo_;
    Clock clock_;
    bool active_ = false;
    QString peer_;
    std::int32_t modelCode_ = 0;
    ConnectOutcome connectOutcome_ = ConnectOutcome::Links;
    ReadCost readCost_ { 1000, std::chrono::microseconds { 2000 }, std::chrono::microseconds { 1 } };
    int failingRead_ = 0;
    int readCount_ = 0;
    int writeCount_ = 0;
    QHash<std::int64_t, std::int32_t> values_;
    QHash<std::int64_t, std::int32_t> forced_;
};

// Whether the link is the built-in simulated PLC rather than a real one.
bool isSimulatedPlc(const PlcAccess &plc);

} // namespace orvanel
