#pragma once

#include "plc/LinkWait.h"
#include "plc/RelayAddress.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

namespace orvanel {

// What reading channel words costs on a link, for planning the reads of a cycle: one
// request of n words costs about request + n × word.
struct ReadCost {
    int maxWords = 1; // the most words one request carries
    std::chrono::microseconds request { 0 }; // its bytes, the PLC's scan, the round trip
    std::chrono::microseconds word { 0 }; // each word it carries
    bool operator==(const ReadCost &) const = default;
};

// The program's access to the PLC. Call order: setPeer, setModel, connect, then isActive.
// A failing member throws PlcError and returns nothing.
//
// Threads: one at a time, the PLC link's (run/LinkThread); a backend's Qt objects are made
// by its calls, on that thread.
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

    // Consecutive channel words: word k is the low 16 bits of the channel word at the first
    // relay + k × 100, written as many digits as the first one (at least). A failure leaves
    // every word as it was. By default one readDevice a word; a link that reads them in
    // fewer requests says how many in readCost.
    virtual void readWords(const RelayAddress &first, std::span<std::uint16_t> words);
    virtual ReadCost readCost() const { return {}; }

    // The model code the PLC answered to "?K" at the last connect; nothing for a link that
    // does not ask (the simulated PLC).
    virtual std::optional<std::int32_t> modelAnswer() const { return std::nullopt; }

    // The serial device the link runs on, so that no other link opens it too; empty for a
    // link without one.
    virtual QString serialDevice() const { return {}; }

    // Set before the first call, by whoever makes the calls: every wait on the link asks it
    // between short slices, and a call it says was given up throws PlcInterrupted at once.
    void setInterruption(Interruption interrupted) { interrupted_ = std::move(interrupted); }

protected:
    const Interruption &interruption() const { return interrupted_; }

private:
    Interruption interrupted_;
};

} // namespace orvanel
