#include "history/StateTraces.h"

#include <QSet>
#include <algorithm>

namespace orvanel {

StateTraces::StateTraces(std::size_t maxStepsPerRelay)
    : maxSteps_(std::max<std::size_t>(maxStepsPerRelay, 2))
{
}

void StateTraces::noteCycle(qint64 time, CycleStart start, RelayNumber head,
    std::span<const HistoryEntry> entries, const ListWatch &list)
{
    if (start != CycleStart::None) {
        QSet<RelayNumber> watched(list.listed.begin(), list.listed.end());
        for (int index = 0; index < kWindowRelays; ++index)
            watched.insert(windowRelay(head, index));
        for (auto trace = steps_.begin(); trace != steps_.end(); ++trace)
            if (!watched.contains(trace.key()))
                setLevel(trace.key(), time, Level::Unknown);
        for (int index = 0; index < kWindowRelays; ++index)
            setLevel(windowRelay(head, index), time, Level::Off);
    }
    for (const RelayNumber relay : list.ends)
        setLevel(relay, time, Level::Unknown);
    for (const RelayNumber relay : list.begins)
        setLevel(relay, time, Level::Off);
    for (const HistoryEntry &entry : entries)
        if (!isLinkNote(entry.change))
            setLevel(entry.relay, time, entry.change == Change::Off ? Level::Off : Level::On);
}

void StateTraces::setLevel(RelayNumber relay, qint64 time, Level level)
{
    std::vector<LevelStep> &steps = steps_[relay];
    if (!steps.empty() && steps.back().level == level)
        return;
    // Within one moment the last word counts.
    if (!steps.empty() && steps.back().time == time) {
        steps.back().level = level;
        if (steps.size() >= 2 && steps[steps.size() - 2].level == level)
            steps.pop_back();
        return;
    }
    if (steps.size() >= maxSteps_)
        steps.erase(steps.begin(), steps.begin() + std::ptrdiff_t(steps.size() / 2));
    steps.push_back({ time, level });
}

void StateTraces::clear(qint64 time)
{
    for (auto &steps : steps_) {
        if (steps.empty())
            continue;
        const Level level = steps.back().level;
        steps.assign(1, { time, level });
    }
}

std::span<const LevelStep> StateTraces::steps(RelayNumber relay) const
{
    const auto found = steps_.constFind(relay);
    return found == steps_.cend() ? std::span<const LevelStep>() : std::span<const LevelStep>(*found);
}

Level StateTraces::levelAt(RelayNumber relay, qint64 time) const
{
    const std::span<const LevelStep> trace = steps(relay);
    const auto after = std::upper_bound(
        trace.begin(), trace.end(), time, [](qint64 t, const LevelStep &step) { return t < step.time; });
    return after == trace.begin() ? Level::Unknown : std::prev(after)->level;
}

} // namespace orvanel
