/*
 * Keeps for each relay a time-ordered run of level steps, so that its level at a past moment can
 * be looked up. Each monitoring cycle passes through setLevel, which stores a step only where the
 * level changes. One count of steps spans all relays; once it exceeds the bound, the past before a
 * common cut is dropped. Lookups are binary searches, so cycles must be noted in order of time.
 */
#include "history/StateTraces.h"

#include <QSet>
#include <algorithm>
#include <limits>

namespace orvanel {

namespace {

std::size_t stepsBefore(std::span<const LevelStep> steps, qint64 cut)
{
    const auto first = std::lower_bound(
        steps.begin(), steps.end(), cut, [](const LevelStep &step, qint64 time) { return step.time < time; });
    return std::size_t(first - steps.begin());
}

// The steps before the cut that go when the past before it is forgotten: all but the one
// that gives a known level at the cut.
std::size_t forgottenSteps(std::span<const LevelStep> steps, qint64 cut)
{
    const std::size_t before = stepsBefore(steps, cut);
    if (before == 0)
        return 0;
    // With On at 10, Off at 20 and On at 30, a cut at 25 forgets one step, since Off still holds
    // there; a cut at 30 forgets two, since the step at 30 gives the level itself.
    const bool stepAtCut = before < steps.size() && steps[before].time == cut;
    const bool holdsLevel = !stepAtCut && steps[before - 1].level != Level::Unknown;
    return holdsLevel ? before - 1 : before;
}

} // namespace

// At least 4, so that the three quarters kept by forgetOldest are not zero.
StateTraces::StateTraces(std::size_t maxSteps)
    : maxSteps_(std::max<std::size_t>(maxSteps, 4))
{
}

void StateTraces::noteCycle(qint64 time, CycleStart start, RelayNumber head,
    std::span<const HistoryEntry> entries, const ListWatch &list)
{
    if (start != CycleStart::None) {
        QSet<RelayNumber> watched(list.listed.begin(), list.listed.end());
        for (int index = 0; index < kWindowRelays; ++index)
            watched.insert(windowRelay(head, index));
        // Only relays already in the map are set here, so setLevel inserts nothing during the
        // iteration.
        for (auto trace = steps_.begin(); trace != steps_.end(); ++trace)
            if (!watched.contains(trace.key()))
                setLevel(trace.key(), time, Level::Unknown);
        for (int index = 0; index < kWindowRelays; ++index)
            setLevel(windowRelay(head, index), time, Level::Off);
    }
    // Ends come before begins and entries last: at one moment a later setLevel replaces an earlier
    // one, so a relay in both lists is Off, and an entry overrides the Off assumed above.
    for (const RelayNumber relay : list.ends)
        setLevel(relay, time, Level::Unknown);
    for (const RelayNumber relay : list.begins)
        setLevel(relay, time, Level::Off);
    for (const HistoryEntry &entry : entries)
        if (!isLinkNote(entry.change))
            setLevel(entry.relay, time, entry.change == Change::Off ? Level::Off : Level::On);
    if (stepCount_ > maxSteps_)
        forgetOldest();
}

void StateTraces::setLevel(RelayNumber relay, qint64 time, Level level)
{
    std::vector<LevelStep> &steps = steps_[relay];
    if (!steps.empty() && steps.back().level == level)
        return;
    // Within one moment the last word counts.
    if (!steps.empty() && steps.back().time == time) {
        steps.back().level = level;
        // Off at 100, On at 200 and then Off at 200 leaves just the Off at 100, so neighbouring
        // steps always differ.
        if (steps.size() >= 2 && steps[steps.size() - 2].level == level) {
            steps.pop_back();
            --stepCount_;
        }
        return;
    }
    steps.push_back({ time, level });
    ++stepCount_;
}

// Forgets the past before the earliest moment that leaves three quarters of the bound, so
// that this happens once in a quarter of the bound's steps.
void StateTraces::forgetOldest()
{
    // Cannot wrap below zero, as the caller checks that the count exceeds the bound. A bound of
    // 1000 with 1001 steps gives 251 to forget.
    const std::size_t excess = stepCount_ - maxSteps_ / 4 * 3;
    qint64 oldest = std::numeric_limits<qint64>::max();
    qint64 newest = std::numeric_limits<qint64>::min();
    for (const std::vector<LevelStep> &steps : std::as_const(steps_)) {
        if (steps.empty())
            continue;
        oldest = std::min(oldest, steps.front().time);
        newest = std::max(newest, steps.back().time);
    }
    // Finds the earliest sufficient cut by halving, which works because a later cut never forgets
    // fewer steps. If none suffices it ends at the newest step, where each relay keeps at most
    // one.
    while (oldest < newest) {
        const qint64 middle = oldest + (newest - oldest) / 2;
        if (forgottenBefore(middle) >= excess)
            newest = middle;
        else
            oldest = middle + 1;
    }
    forgetBefore(oldest);
}

std::size_t StateTraces::forgottenBefore(qint64 cut) const
{
    std::size_t forgotten = 0;
    for (const std::vector<LevelStep> &steps : steps_)
        forgotten += forgottenSteps(steps, cut);
    return forgotten;
}

void StateTraces::forgetBefore(qint64 cut)
{
    for (auto trace = steps_.begin(); trace != steps_.end();) {
        std::vector<LevelStep> &steps = *trace;
        const std::size_t before = stepsBefore(steps, cut);
        const std::size_t forgotten = forgottenSteps(steps, cut);
        // The level known at the cut is known from the cut on.
        if (forgotten < before)
            steps[before - 1].time = cut;
        steps.erase(steps.begin(), steps.begin() + std::ptrdiff_t(forgotten));
        stepCount_ -= forgotten;
        // A relay without steps reads as Unknown, so its entry can go; erase already returns the
        // next one, hence no increment.
        if (steps.empty()) {
            trace = steps_.erase(trace);
            continue;
        }
        // A relay that moved a lot and now rests gives its room back.
        if (steps.capacity() > 64 && steps.capacity() > 4 * steps.size())
            steps.shrink_to_fit();
        ++trace;
    }
}

void StateTraces::clear(qint64 time)
{
    stepCount_ = 0;
    for (auto &steps : steps_) {
        if (steps.empty())
            continue;
        // The last level stays known, but only from the given time on.
        const Level level = steps.back().level;
        steps.assign(1, { time, level });
        ++stepCount_;
    }
}

std::span<const LevelStep> StateTraces::steps(RelayNumber relay) const
{
    // The span points into the stored vector, so it must not be used after the traces change.
    const auto found = steps_.constFind(relay);
    return found == steps_.cend() ? std::span<const LevelStep>() : std::span<const LevelStep>(*found);
}

Level StateTraces::levelAt(RelayNumber relay, qint64 time) const
{
    const std::span<const LevelStep> trace = steps(relay);
    // A step counts from its own time on: with Off at 100 and On at 200, 199 gives Off, 200 gives
    // On and 99 gives Unknown.
    const auto after = std::upper_bound(
        trace.begin(), trace.end(), time, [](qint64 t, const LevelStep &step) { return t < step.time; });
    return after == trace.begin() ? Level::Unknown : std::prev(after)->level;
}

} // namespace orvanel
