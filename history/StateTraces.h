#pragma once

#include "history/HistoryEntry.h"
#include "monitor/MonitorCycle.h"

#include <QHash>
#include <span>
#include <vector>

namespace orvanel {

// What is known of a relay at a moment: outside the watched window it is unknown.
enum class Level : std::uint8_t { Unknown, Off, On };

struct LevelStep {
    qint64 time;
    Level level;
};

// The state of every relay the monitor has watched, over time, for the timing chart:
// per relay the moments its level changed, oldest first. All relays together keep at most
// kMaxSteps steps (16 bytes each); beyond that the oldest quarter is forgotten, so that
// the chart reaches back about as far as the record, however many relays move.
class StateTraces {
public:
    static constexpr std::size_t kMaxSteps = 1'000'000;

    explicit StateTraces(std::size_t maxSteps = kMaxSteps);

    // A starting cycle sets every relay of the window ON or OFF and every other relay
    // unknown, but for the listed relays it reads outside the window; any cycle sets the
    // listed relays it begins to read OFF (ON by its entries) and those it no longer reads
    // unknown, and adds its edges.
    void noteCycle(qint64 time, CycleStart start, RelayNumber head, std::span<const HistoryEntry> entries,
        const ListWatch &list = {});
    // Forgets the past, keeping each relay's level from that moment on.
    void clear(qint64 time);

    // Empty for a relay never watched, or whose known past was forgotten.
    std::span<const LevelStep> steps(RelayNumber relay) const;
    Level levelAt(RelayNumber relay, qint64 time) const;
    // The steps of all relays together.
    std::size_t stepCount() const { return stepCount_; }

private:
    void setLevel(RelayNumber relay, qint64 time, Level level);
    void forgetOldest();
    std::size_t forgottenBefore(qint64 cut) const;
    void forgetBefore(qint64 cut);

    std::size_t maxSteps_;
    std::size_t stepCount_ = 0;
    QHash<RelayNumber, std::vector<LevelStep>> steps_;
};

} // namespace orvanel
