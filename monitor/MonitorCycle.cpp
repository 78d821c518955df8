/*
 * Turns the words the link read into window edges, grid cells and one report to the observer.
 * apply() adopts the reads' plan first, because the place of each word comes from it, then
 * compares the words with the cycle before, and reports last. The window and the list keep
 * separate memories: state_ for the one, listedWords_ with knownBits_ for the other. start_ stays
 * set from an opening or a head change until the next report, and makes that cycle's changes a
 * starting state.
 */
#include "monitor/MonitorCycle.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace orvanel {

namespace {

void addChannelRelays(std::vector<RelayNumber> &relays, RelayNumber first, std::uint16_t bits)
{
    for (int bit = 0; bit < kBitsPerChannel; ++bit)
        if ((bits >> bit) & 1U)
            relays.push_back(first + bit);
}

} // namespace

QString deviceList(std::span<const RelayNumber> relays)
{
    QStringList shown;
    for (std::size_t k = 0; k < relays.size() && k < std::size_t(MonitorCycle::kNamedDevices); ++k)
        shown << relayText(relays[k]);
    QString text = shown.join(QStringLiteral(", "));
    if (relays.size() > std::size_t(MonitorCycle::kNamedDevices))
        text += QStringLiteral(" ほか %1 デバイス")
                    .arg(relays.size() - std::size_t(MonitorCycle::kNamedDevices));
    return text;
}

QString unreadNotice(std::size_t count, const QStringList &reasons)
{
    return QStringLiteral("I/O リストのうち %1 デバイスは監視しません。\n%2")
        .arg(count)
        .arg(reasons.join(u'\n'));
}

MonitorCycle::MonitorCycle(const CommentLookup &comments)
    : comments_(comments)
    , listed_(std::make_shared<const std::vector<RelayNumber>>())
    , plan_(std::make_shared<const ReadPlan>())
{
}

ReadOrder MonitorCycle::order(const MonitorView &view) const
{
    return { view.head(), listed_ };
}

CycleResult MonitorCycle::apply(MonitorView &view, const CycleReads &reads)
{
    const RelayNumber head = reads.head;
    adoptPlan(reads.plan, head);
    const ReadPlan &plan = *plan_;
    // The list's share of the measured time, in proportion to the planned costs and multiplied
    // before the integer division: 40 ms of reads with 300 of 1200 µs planned for the list give 10
    // ms. A plan without cost would divide by zero.
    const std::int64_t listShare
        = plan.cost.count() > 0 ? (reads.end - reads.start) * plan.listCost.count() / plan.cost.count() : 0;
    rhythm_.noteReads(reads.start, reads.end, listShare);
    std::copy_n(reads.words.begin() + plan.windowWord, kWindowChannels, state_.readWords.begin());
    expandBits();
    const bool changed = writeRelays(view, head);
    state_.prevBits = state_.bits;
    noteListedChanges(reads.words);
    notices_.insert(notices_.end(), reads.notices.begin(), reads.notices.end());
    noteSlowPeriod();
    reportChanges(head);
    return changed ? CycleResult::Edges : CycleResult::NoEdge;
}

bool MonitorCycle::setListedRelays(std::vector<RelayNumber> relays)
{
    std::sort(relays.begin(), relays.end());
    relays.erase(std::unique(relays.begin(), relays.end()), relays.end());
    // Compared once sorted, so the same relays in another order or with repeats are no change.
    if (relays == *listed_)
        return false;
    // A new vector, not an edit in place: orders already handed out share the old one.
    listed_ = std::make_shared<const std::vector<RelayNumber>>(std::move(relays));
    slowTold_ = false;
    return true;
}

void MonitorCycle::linkOpened()
{
    start_ = CycleStart::Opened;
    // With no bit known, each listed relay counts as newly read in the next cycle.
    std::fill(knownBits_.begin(), knownBits_.end(), std::uint16_t { 0 });
    rhythm_.interrupt();
}

// A new plan keeps what was known of the channels it still reads; the relays it no
// longer reads are noted for the observer.
void MonitorCycle::adoptPlan(const std::shared_ptr<const ReadPlan> &plan, RelayNumber head)
{
    if (plan == plan_)
        return;
    std::vector<std::uint16_t> words(plan->watched.size());
    std::vector<std::uint16_t> known(plan->watched.size());
    std::vector<RelayNumber> ended;
    std::size_t old = 0;
    // Closes the old channel: its known relays that the new plan does not list go to ended, and
    // the walk moves on.
    const auto endOld = [&](std::uint16_t stillListed) {
        addChannelRelays(ended, plan_->watched[old].first, knownBits_[old] & ~stillListed);
        ++old;
    };
    // Both plans hold their channels in ascending order, so one pass pairs them. With 100 and 300
    // before and 200 and 300 now, 100 ends, 200 starts with no bit known, and 300 keeps its word.
    for (std::size_t k = 0; k < plan->watched.size(); ++k) {
        while (old < plan_->watched.size() && plan_->watched[old].first < plan->watched[k].first)
            endOld(0);
        if (old < plan_->watched.size() && plan_->watched[old].first == plan->watched[k].first) {
            words[k] = listedWords_[old];
            known[k] = knownBits_[old] & plan->watched[k].listed;
            endOld(plan->watched[k].listed);
        }
    }
    while (old < plan_->watched.size())
        endOld(0);
    // A relay that the window at head now covers is still read, so it is not reported as ended.
    std::copy_if(ended.begin(), ended.end(), std::back_inserter(watchEnds_),
        [head](RelayNumber relay) { return !cellOfRelay(relay, head); });

    // Replaced only here, since endOld reads the old plan and its known bits.
    plan_ = plan;
    listedWords_ = std::move(words);
    knownBits_ = std::move(known);
    listedRelays_.clear();
    for (const WatchedChannel &channel : plan_->watched)
        addChannelRelays(listedRelays_, channel.first, channel.listed);
}

void MonitorCycle::expandBits()
{
    for (int slot = 0; slot < kWindowChannels; ++slot)
        for (int bit = 0; bit < kBitsPerChannel; ++bit)
            state_.bits[slot * kBitsPerChannel + bit] = (state_.readWords[slot] >> bit) & 1U;
}

bool MonitorCycle::writeRelays(MonitorView &view, RelayNumber head)
{
    changes_.clear();
    // Only the cycle's last edge stays shown: the large texts are laid out once, not at
    // every edge.
    std::optional<int> lastEdge;
    QString lastComment;
    for (int i = 0; i < kWindowRelays; ++i) {
        const QString relay = relayText(windowRelay(head, i));
        const bool was = state_.prevBits[i] != 0;
        const bool now = state_.bits[i] != 0;
        const Edge edge = now ? Edge::On : Edge::Off;
        // A relay with an edge gets no cell write in this cycle; its cell follows in the next
        // cycle that finds it unchanged.
        if (was != now) {
            lastComment = comments_.commentOf(relay);
            noteChange(i, head, edge, lastComment);
            lastEdge = i;
        } else {
            view.setMonitorCell(i % kBitsPerChannel + 1, i / kBitsPerChannel + 1, now ? relay : QString());
            // After an opening the kept state can match a relay that is already ON: it has no
            // edge, yet belongs to the starting state.
            if (now && start_ != CycleStart::None && observer_)
                noteChange(i, head, edge, comments_.commentOf(relay));
        }
    }
    if (!lastEdge)
        return false;
    view.showLastChange(
        relayText(windowRelay(head, *lastEdge)), state_.bits[*lastEdge] != 0 ? Edge::On : Edge::Off);
    view.showLastChangeComment(lastComment);
    return true;
}

// A starting cycle keeps the relays that are ON (its edges to OFF are no part of the
// starting state); any other cycle keeps its edges.
void MonitorCycle::noteChange(int index, RelayNumber head, Edge edge, const QString &comment)
{
    const bool starting = start_ != CycleStart::None;
    if (!observer_ || (starting && edge == Edge::Off))
        return;
    changes_.push_back({ windowRelay(head, index), edge, comment, starting });
}

// A listed relay read for the first time reports its state as it begins (when ON); after
// that, its edges.
void MonitorCycle::noteListedChanges(const std::vector<std::uint16_t> &words)
{
    listedChanges_.clear();
    watchBegins_.clear();
    for (std::size_t k = 0; k < plan_->watched.size(); ++k) {
        const WatchedChannel &channel = plan_->watched[k];
        const std::uint16_t now = words[std::size_t(channel.word)];
        // With listed 0111, known 0011, the last word 0001 and now 0110, begins is 0100 and
        // changed is 0011: a bit not yet known never counts as an edge.
        const std::uint16_t begins = channel.listed & ~knownBits_[k];
        const std::uint16_t changed = (now ^ listedWords_[k]) & knownBits_[k];
        if ((begins | changed) != 0)
            noteChannelChanges(channel.first, now, begins, changed);
        listedWords_[k] = now;
        knownBits_[k] = channel.listed;
    }
}

void MonitorCycle::noteChannelChanges(
    RelayNumber first, std::uint16_t now, std::uint16_t begins, std::uint16_t changed)
{
    for (int bit = 0; bit < kBitsPerChannel; ++bit) {
        const bool begun = (begins >> bit) & 1U;
        const bool on = (now >> bit) & 1U;
        const RelayNumber relay = first + bit;
        // Noted even when OFF or without an observer; only an ON relay also becomes a change.
        if (begun)
            watchBegins_.push_back(relay);
        if (observer_ && ((begun && on) || ((changed >> bit) & 1U)))
            listedChanges_.push_back(
                { relay, on ? Edge::On : Edge::Off, comments_.commentOf(relayText(relay)), begun });
    }
}

void MonitorCycle::noteSlowPeriod()
{
    // Told once per list: setListedRelays() clears the flag when the list changes.
    if (slowTold_ || plan_->watched.empty() || !rhythm_.slowedByList())
        return;
    slowTold_ = true;
    notices_.push_back(
        QStringLiteral("I/O リストの読み出しで、監視の周期が %1 ms になっています (%2 ms を超えています)。"
                       "%3 ms より短いパルスは見逃すことがあります。")
            .arg(rhythm_.period().value_or(0))
            .arg(ReadRhythm::kSlowPeriodMs)
            .arg(rhythm_.surePulse().value_or(0)));
}

void MonitorCycle::reportChanges(RelayNumber head)
{
    // Cleared even without an observer, or one set later would take an ordinary cycle for a start.
    const CycleStart start = std::exchange(start_, CycleStart::None);
    if (observer_) {
        std::span<const RelayChange> changes = changes_;
        if (!listedChanges_.empty()) {
            reported_.clear();
            std::merge(changes_.begin(), changes_.end(), listedChanges_.begin(), listedChanges_.end(),
                std::back_inserter(reported_),
                [](const RelayChange &a, const RelayChange &b) { return a.relay < b.relay; });
            changes = reported_;
        }
        observer_->cycleCompleted({ start, head, changes, { listedRelays_, watchBegins_, watchEnds_ },
            rhythm_.period(), rhythm_.surePulse(), notices_ });
    }
    // Cleared only after the call, whose spans point into these vectors. adoptPlan() fills
    // watchEnds_ earlier in the same cycle.
    watchEnds_.clear();
    notices_.clear();
}

void MonitorCycle::headChanged(MonitorView &view)
{
    const RelayNumber head = view.head();
    for (int row = 1; row <= kWindowChannels; ++row)
        view.setRowLabel(row, relayText(head + RelayNumber(row - 1) * 100));
    // With prevBits at zero, the relays that are ON in the new window come out as edges to ON in
    // its first cycle.
    state_ = MonitorState {};
    // An opening not yet reported outranks the head change.
    if (start_ == CycleStart::None)
        start_ = CycleStart::HeadChanged;
    view.clearLastChange();
}

} // namespace orvanel
