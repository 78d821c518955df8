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
// per relay the moments its level changed, oldest first. Each relay keeps at most
// kMaxStepsPerRelay steps, dropping its oldest half beyond that.
class StateTraces {
public:
    static constexpr std::size_t kMaxStepsPerRelay = 200'000;

    explicit StateTraces(std::size_t maxStepsPerRelay = kMaxStepsPerRelay);

    // A starting cycle sets every relay of the window ON or OFF and every other relay
    // unknown, but for the listed relays it reads outside the window; any cycle sets the
    // listed relays it begins to read OFF (ON by its entries) and those it no longer reads
    // unknown, and adds its edges.
    void noteCycle(qint64 time, CycleStart start, RelayNumber head, std::span<const HistoryEntry> entries,
        const ListWatch &list = {});
    // Forgets the past, keeping each relay's level from that moment on.
    void clear(qint64 time);

    // Empty for a relay never watched.
    std::span<const LevelStep> steps(RelayNumber relay) const;
    Level levelAt(RelayNumber relay, qint64 time) const;

private:
    void setLevel(RelayNumber relay, qint64 time, Level level);

    std::size_t maxSteps_;
    QHash<RelayNumber, std::vector<LevelStep>> steps_;
};

} // namespace orvanel
