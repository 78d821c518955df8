#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace orvanel {

// How often the cycle reads the relays, from its last read phases: the period, and the
// shortest pulse it is sure to see. A relay is read at some moment between a phase's start
// and its end, so two reads of it are at most the start of one phase and the end of the
// next apart: a longer pulse holds a read, a shorter one can fall between two.
class ReadRhythm {
public:
    // About five seconds of cycles.
    static constexpr int kPhases = 20;
    // A period beyond this misses pulses a machine's I/O commonly makes.
    static constexpr std::int64_t kSlowPeriodMs = 300;

    // A read phase in milliseconds, and how much of it the list took.
    void noteReads(std::int64_t start, std::int64_t end, std::int64_t listShare);
    // The reads stopped (no link, a failed cycle, OPEN): the next phase follows no other.
    void interrupt() { last_.reset(); }

    // The mean time from one phase's start to the next one's; nothing before two phases.
    std::optional<std::int64_t> period() const;
    // The longest time from one phase's start to the next one's end.
    std::optional<std::int64_t> surePulse() const;
    // Whether the period is longer than kSlowPeriodMs and would not be without the list,
    // judged once a few phases have followed each other.
    bool slowedByList() const;

private:
    struct Phase {
        std::int64_t start;
        std::int64_t end;
        std::int64_t listShare;
    };
    struct Interval {
        std::int64_t startToStart;
        std::int64_t startToNextEnd;
        std::int64_t listShare;
    };

    std::optional<Phase> last_;
    std::array<Interval, kPhases> intervals_ {};
    int count_ = 0; // intervals kept, at most kPhases
    int next_ = 0; // where the next one goes
};

} // namespace orvanel
