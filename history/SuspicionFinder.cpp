/*
 * Turns the edges of each cycle into wiring suspects, using one watch per device that holds its
 * latest edge times, its change count and its remaining partners. A cycle first updates the
 * watches of all changed devices, then runs the chatter and pair rules, and last opens and settles
 * the waits against the awaited device. A cycle without edges only advances the waits and the
 * settling list. Both paths collect their results in the same vector, which the next call empties.
 * All times are compared with each other, so they must come from one millisecond clock.
 */
#include "history/SuspicionFinder.h"

#include <algorithm>

namespace orvanel {

QString suspectReason(const Suspect &suspect)
{
    switch (suspect.kind) {
    case SuspectKind::WrongDevice:
        return QStringLiteral("%1 が変化しました (確認中: %2)")
            .arg(relayText(suspect.relay), relayText(suspect.other));
    case SuspectKind::MovingTogether:
        return QStringLiteral("%1 と %2 が常に同時に変化しています")
            .arg(relayText(suspect.relay), relayText(suspect.other));
    case SuspectKind::Chattering:
        break;
    }
    // Chattering leaves the switch and lands here. The numbers are the rule's limits, not measured
    // ones: 2000 / 1000 gives 2 seconds, and the count is 6 even when more edges follow.
    return QStringLiteral("%1 が %2 秒間に %3 回変化しました")
        .arg(relayText(suspect.relay))
        .arg(SuspicionFinder::kChatterMs / 1000)
        .arg(SuspicionFinder::kChatterEdges);
}

QString suspectKindText(SuspectKind kind)
{
    switch (kind) {
    case SuspectKind::WrongDevice:
        return QStringLiteral("別のデバイスが変化");
    case SuspectKind::MovingTogether:
        return QStringLiteral("同時に変化");
    case SuspectKind::Chattering:
        break;
    }
    return QStringLiteral("チャタリング");
}

std::span<const SuspectFinding> SuspicionFinder::noteCycle(qint64 time, std::span<const RelayNumber> changed)
{
    found_.clear();
    // Sorted and without duplicates, because the partner lists are built and intersected from this
    // order, and a relay listed twice would count as two edges towards chattering.
    cycle_.assign(changed.begin(), changed.end());
    std::sort(cycle_.begin(), cycle_.end());
    cycle_.erase(std::unique(cycle_.begin(), cycle_.end()), cycle_.end());
    ++cycleNumber_;
    sameAsLastCycle_ = cycle_ == lastCycle_;
    // Every device's edge first, so that each rule sees the whole cycle.
    for (const RelayNumber relay : cycle_)
        noteEdge(time, relay, watches_[relay]);
    for (const RelayNumber relay : cycle_) {
        DeviceWatch &watch = watches_[relay];
        findChatter(time, relay, watch);
        findTogether(time, relay, watch);
    }
    // Runs after all edges are noted, so an awaited device that changed in this same cycle already
    // clears the others.
    awaitAwaited(time);
    resolveWaiting(time);
    forgetSettled(time);
    std::swap(lastCycle_, cycle_);
    return found_;
}

std::span<const SuspectFinding> SuspicionFinder::noteTime(qint64 now)
{
    found_.clear();
    resolveWaiting(now);
    forgetSettled(now);
    return found_;
}

// The device awaited until now moves to the back of the settling list, and the oldest one drops
// out when the list is full. The new one is taken off the list, since a device can't be awaited
// and settling at once. Waits already open keep the device they were opened for.
void SuspicionFinder::setAwaited(std::optional<RelayNumber> awaited)
{
    if (awaited == awaited_)
        return;
    if (awaited_) {
        std::erase(settling_, *awaited_);
        if (settling_.size() >= kMaxSettling)
            settling_.erase(settling_.begin());
        settling_.push_back(*awaited_);
    }
    awaited_ = awaited;
    if (awaited_)
        std::erase(settling_, *awaited_);
}

void SuspicionFinder::noteEdge(qint64 time, RelayNumber relay, DeviceWatch &watch)
{
    watch.edgeBefore = watch.lastEdge;
    watch.lastEdge = time;
    // The ring index wraps from 5 to 0, while the count stops at 6 and then means that the ring is
    // full.
    watch.recentEdges[watch.nextEdge] = time;
    watch.nextEdge = std::uint8_t((watch.nextEdge + 1) % kChatterEdges);
    watch.edgeCount = std::uint8_t(std::min<std::size_t>(watch.edgeCount + 1U, kChatterEdges));
    // After the last cycle the partners were all members of that cycle's group, so an identical
    // group can't remove one and the intersection can be skipped. This must be read before
    // lastCycle is overwritten below.
    const bool changedInTheSameGroupBefore = sameAsLastCycle_ && watch.lastCycle + 1 == cycleNumber_;
    watch.lastCycle = cycleNumber_;
    // The first change takes the rest of the cycle as partners. Later changes only remove some, so
    // a device that first changes alone has no partners until its watch restarts.
    if (watch.changes++ == 0) {
        watch.watchedSince = time;
        watch.partners.clear();
        for (const RelayNumber other : cycle_)
            if (other != relay)
                watch.partners.push_back(other);
        return;
    }
    if (changedInTheSameGroupBefore)
        return;
    // Only the devices that changed this time too stay partners; both lists are sorted.
    const auto kept = std::set_intersection(
        watch.partners.begin(), watch.partners.end(), cycle_.begin(), cycle_.end(), watch.partners.begin());
    watch.partners.erase(kept, watch.partners.end());
}

void SuspicionFinder::findChatter(qint64 time, RelayNumber relay, DeviceWatch &watch)
{
    if (watch.chatterFound || watch.edgeCount < kChatterEdges)
        return;
    // The ring is full: its next place holds the oldest of the last six edges.
    const qint64 oldest = watch.recentEdges[watch.nextEdge];
    // The limit is inclusive: first and sixth edge at 0 and 2000 ms are chattering, at 0 and 2001
    // ms they are not.
    if (time - oldest > kChatterMs)
        return;
    watch.chatterFound = true;
    found_.push_back({ { SuspectKind::Chattering, relay, -1, time, {}, -1, {} }, oldest });
}

// A pair is found once, in the cycle where the later-watched of the two reaches its third
// change (by the lower relay when both do).
void SuspicionFinder::findTogether(qint64 time, RelayNumber relay, const DeviceWatch &watch)
{
    if (watch.changes != kTogetherTimes)
        return;
    for (const RelayNumber partner : watch.partners) {
        const DeviceWatch &other = watches_.at(partner);
        // Partnership must hold both ways: if 12 once changes alone it loses 13, though 13 still
        // lists 12. When 12 and 13 both reach their third change in one cycle, 12 reports the pair
        // and 13 skips it.
        if (other.changes < kTogetherTimes || (other.changes == kTogetherTimes && partner < relay)
            || !std::binary_search(other.partners.begin(), other.partners.end(), relay))
            continue;
        found_.push_back({ { SuspectKind::MovingTogether, std::min(relay, partner), std::max(relay, partner),
                               time, {}, -1, {} },
            std::max(watch.watchedSince, other.watchedSince) });
    }
}

void SuspicionFinder::awaitAwaited(qint64 time)
{
    if (!awaited_)
        return;
    // Creates the watch of an awaited device that has not changed yet, so that a wait can point to
    // it. Growing the map does not move its elements.
    const DeviceWatch &awaited = watches_[*awaited_];
    if (awaited.lastEdge >= time - kWrongDeviceMs)
        return;
    for (const RelayNumber relay : cycle_) {
        DeviceWatch &watch = watches_.at(relay);
        if (relay == *awaited_ || watch.waiting || waiting_.size() >= kMaxWaiting
            || wrongFound_.contains({ relay, *awaited_ }) || settling(relay, time))
            continue;
        watch.waiting = true;
        waiting_.push_back({ relay, *awaited_, time, &watch, &awaited });
    }
}

// A device awaited before still bouncing or pressed again, or what it moved still moving.
bool SuspicionFinder::settling(RelayNumber relay, qint64 time) const
{
    return std::any_of(settling_.begin(), settling_.end(), [&](RelayNumber before) {
        const auto found = watches_.find(before);
        if (found == watches_.end())
            return false;
        // This cycle's edge is already in lastEdge, so a device compared with itself needs the
        // edge before; otherwise each change would excuse itself.
        const qint64 lastBefore = relay == before ? found->second.edgeBefore : found->second.lastEdge;
        return lastBefore >= time - kWrongDeviceMs;
    });
}

// A device silent for 2 s has settled: its next edge is like any other device's.
void SuspicionFinder::forgetSettled(qint64 now)
{
    std::erase_if(settling_, [&](RelayNumber before) {
        const auto found = watches_.find(before);
        return found == watches_.end() || found->second.lastEdge < now - kWrongDeviceMs;
    });
}

void SuspicionFinder::resolveWaiting(qint64 now)
{
    std::erase_if(waiting_, [&](const Waiting &waiting) {
        const qint64 awaitedEdge = waiting.awaitedWatch->lastEdge;
        // For a change at 10000, an awaited edge up to 12000 clears it. Without one it stays open
        // through 12000 and becomes a suspect at the first call after that. The set insertion lets
        // each pair through once.
        const bool followed = awaitedEdge >= waiting.time && awaitedEdge <= waiting.time + kWrongDeviceMs;
        if (!followed && now <= waiting.time + kWrongDeviceMs)
            return false;
        waiting.watch->waiting = false;
        if (!followed && wrongFound_.insert({ waiting.relay, waiting.awaited }).second)
            found_.push_back({ { SuspectKind::WrongDevice, waiting.relay, waiting.awaited, now, {}, -1, {} },
                waiting.time });
        return true;
    });
}

void SuspicionFinder::forget(const Suspect &suspect)
{
    const auto restart = [this](RelayNumber relay, bool edges) {
        const auto found = watches_.find(relay);
        if (found == watches_.end())
            return;
        DeviceWatch &watch = found->second;
        if (edges) {
            // The ring's position may stay, since six new edges overwrite every old time before
            // the count is full again.
            watch.edgeCount = 0;
            watch.chatterFound = false;
        } else {
            // A count of zero makes the next edge a first change, which sets the start time and
            // the partners anew.
            watch.changes = 0;
            watch.partners.clear();
        }
    };
    switch (suspect.kind) {
    case SuspectKind::Chattering:
        restart(suspect.relay, true);
        break;
    case SuspectKind::MovingTogether:
        restart(suspect.relay, false);
        restart(suspect.other, false);
        break;
    case SuspectKind::WrongDevice:
        wrongFound_.erase({ suspect.relay, suspect.other });
        std::erase_if(waiting_, [&](const Waiting &waiting) {
            if (waiting.relay != suspect.relay || waiting.awaited != suspect.other)
                return false;
            // Without this the device would be skipped as still waiting from then on.
            waiting.watch->waiting = false;
            return true;
        });
        break;
    }
}

void SuspicionFinder::clear()
{
    settling_.clear();
    // The waits point into the watches, so both must be emptied together. The awaited device
    // itself is kept.
    waiting_.clear();
    watches_.clear();
    wrongFound_.clear();
}

} // namespace orvanel
