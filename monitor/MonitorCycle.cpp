#include "monitor/MonitorCycle.h"

#include "core/Errors.h"
#include "plc/PlcAccess.h"

#include <QStringList>
#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace orvanel {

namespace {

std::int64_t steadyClock()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QString seconds(std::int64_t ms, int decimals)
{
    return QString::number(static_cast<double>(ms) / 1000.0, 'f', decimals);
}

// "0016, 1200, 1201 ほか 12 デバイス"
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

// The plan's listed relays that the cycle does not read, and why; empty when it reads all.
QString unreadNotice(const ReadPlan &plan)
{
    QStringList reasons;
    if (!plan.beyondBound.empty())
        reasons << QStringLiteral(
            "1 サイクルに読むのは画面の %1 ワードのほか %2 ワード、約 %3 秒までです: %4")
                       .arg(kWindowChannels)
                       .arg(kMaxListWords)
                       .arg(seconds(kMaxListReadTime.count(), 0), deviceList(plan.beyondBound));
    if (!plan.notRelays.empty())
        reasons << QStringLiteral("リレー番号ではありません: %1").arg(deviceList(plan.notRelays));
    if (reasons.isEmpty())
        return {};
    return unreadNotice(plan.beyondBound.size() + plan.notRelays.size(), reasons);
}

void addChannelRelays(std::vector<RelayNumber> &relays, RelayNumber first, std::uint16_t bits)
{
    for (int bit = 0; bit < kBitsPerChannel; ++bit)
        if ((bits >> bit) & 1U)
            relays.push_back(first + bit);
}

} // namespace

MonitorCycle::MonitorCycle(PlcAccess &plc, const CommentLookup &comments, Clock clock)
    : plc_(plc)
    , comments_(comments)
    , clock_(clock ? std::move(clock) : Clock(steadyClock))
{
}

CycleResult MonitorCycle::run(MonitorView &view)
{
    if (!plc_.isActive()) {
        rhythm_.interrupt();
        return CycleResult::LinkDown;
    }
    const RelayNumber head = view.head();
    readWords(head);
    std::copy_n(words_.begin() + plan_.windowWord, kWindowChannels, state_.readWords.begin());
    expandBits();
    const bool changed = writeRelays(view, head);
    state_.prevBits = state_.bits;
    noteListedChanges();
    noteSlowPeriod();
    reportChanges(head);
    return changed ? CycleResult::Edges : CycleResult::NoEdge;
}

bool MonitorCycle::setListedRelays(std::vector<RelayNumber> relays)
{
    std::sort(relays.begin(), relays.end());
    relays.erase(std::unique(relays.begin(), relays.end()), relays.end());
    if (relays == listed_)
        return false;
    listed_ = std::move(relays);
    refused_.clear();
    planned_ = false;
    unreadTold_ = false;
    slowTold_ = false;
    return true;
}

void MonitorCycle::linkOpened()
{
    start_ = CycleStart::Opened;
    std::fill(knownBits_.begin(), knownBits_.end(), std::uint16_t { 0 });
    rhythm_.interrupt();
}

// The words are stored only once every request of the cycle has been answered.
void MonitorCycle::readWords(RelayNumber head)
{
    const std::int64_t start = clock_();
    try {
        planFor(head);
        while (!readRequests(start))
            planFor(head);
    } catch (...) {
        rhythm_.interrupt();
        throw;
    }
    const std::int64_t end = clock_();
    const std::int64_t listShare
        = plan_.cost.count() > 0 ? (end - start) * plan_.listCost.count() / plan_.cost.count() : 0;
    rhythm_.noteReads(start, end, listShare);
}

// A new plan keeps what was known of the channels it still reads; the relays it no
// longer reads are noted for the observer.
void MonitorCycle::planFor(RelayNumber head)
{
    const ReadCost cost = plc_.readCost();
    if (planned_ && head == plannedHead_ && cost == plannedCost_)
        return;
    std::vector<RelayNumber> listed;
    std::set_difference(
        listed_.begin(), listed_.end(), refused_.begin(), refused_.end(), std::back_inserter(listed));
    ReadPlan plan = planReads(head, listed, cost);
    std::vector<std::uint16_t> words(plan.watched.size());
    std::vector<std::uint16_t> known(plan.watched.size());
    std::vector<RelayNumber> ended;
    std::size_t old = 0;
    const auto endOld = [&](std::uint16_t stillListed) {
        addChannelRelays(ended, plan_.watched[old].first, knownBits_[old] & ~stillListed);
        ++old;
    };
    for (std::size_t k = 0; k < plan.watched.size(); ++k) {
        while (old < plan_.watched.size() && plan_.watched[old].first < plan.watched[k].first)
            endOld(0);
        if (old < plan_.watched.size() && plan_.watched[old].first == plan.watched[k].first) {
            words[k] = listedWords_[old];
            known[k] = knownBits_[old] & plan.watched[k].listed;
            endOld(plan.watched[k].listed);
        }
    }
    while (old < plan_.watched.size())
        endOld(0);
    std::copy_if(ended.begin(), ended.end(), std::back_inserter(watchEnds_),
        [head](RelayNumber relay) { return !cellOfRelay(relay, head); });

    plan_ = std::move(plan);
    listedWords_ = std::move(words);
    knownBits_ = std::move(known);
    listedRelays_.clear();
    for (const WatchedChannel &channel : plan_.watched)
        addChannelRelays(listedRelays_, channel.first, channel.listed);
    words_.assign(std::size_t(plan_.wordCount()), 0);
    planned_ = true;
    plannedHead_ = head;
    plannedCost_ = cost;
    if (!unreadTold_) {
        if (QString notice = unreadNotice(plan_); !notice.isEmpty())
            notices_.push_back(std::move(notice));
        unreadTold_ = true;
    }
}

// Each request is bounded by the PLC link; the bound on all of them together keeps a PLC
// that answers just in time from freezing the window for many times as long. False when
// the PLC refused a request for listed relays as out of its range: they are left out and
// the reads begin again.
bool MonitorCycle::readRequests(std::int64_t start)
{
    std::size_t offset = 0;
    for (std::size_t k = 0; k < plan_.requests.size(); ++k) {
        readingRequest_ = k;
        const ReadRequest &request = plan_.requests[k];
        const auto words = std::span(words_).subspan(offset, std::size_t(request.words));
        try {
            plc_.readWords(RelayAddress::fromNumber(request.first, 4), words);
        } catch (const PlcRangeError &) {
            if (!leaveOutRefusedRequest())
                throw;
            return false;
        }
        offset += words.size();
        const std::int64_t taken = clock_() - start;
        const auto reads = std::int64_t(k + 1);
        if (taken > kReadTimeLimit.count())
            throw PlcError(
                QStringLiteral("PLC の応答が遅すぎます: %1 回の読み出しに %2 秒 (1 回 %3 秒) かかりました。"
                               "1 サイクルの読み出しは %4 秒までです")
                    .arg(reads)
                    .arg(seconds(taken, 1), seconds(taken / reads, 2), seconds(kReadTimeLimit.count(), 0)));
    }
    return true;
}

// A PLC's relays run from the first to its last one: a refused request reaches past the
// last. Of the listed channels it carried, those past the last one are found with a
// read of one word each, halving the channels in doubt each time, and left out. False
// when none is (the window's own words are out of range).
bool MonitorCycle::leaveOutRefusedRequest()
{
    int first = 0;
    for (std::size_t k = 0; k < readingRequest_; ++k)
        first += plan_.requests[k].words;
    const int end = first + plan_.requests[readingRequest_].words;
    std::vector<const WatchedChannel *> carried;
    for (const WatchedChannel &channel : plan_.watched)
        if (channel.word >= first && channel.word < end)
            carried.push_back(&channel);
    std::size_t answered = 0;
    std::size_t refusedFrom = carried.size();
    while (answered < refusedFrom) {
        const std::size_t probe = (answered + refusedFrom) / 2;
        std::uint16_t word = 0;
        try {
            plc_.readWords(RelayAddress::fromNumber(carried[probe]->first, 4), std::span(&word, 1));
            answered = probe + 1;
        } catch (const PlcRangeError &) {
            refusedFrom = probe;
        }
    }
    std::vector<RelayNumber> refused;
    for (std::size_t k = refusedFrom; k < carried.size(); ++k)
        addChannelRelays(refused, carried[k]->first, carried[k]->listed);
    if (refused.empty())
        return false;
    notices_.push_back(unreadNotice(refused.size(),
        { QStringLiteral("PLC が範囲外として読み出しを拒否しました: %1").arg(deviceList(refused)) }));
    std::vector<RelayNumber> merged;
    std::merge(refused_.begin(), refused_.end(), refused.begin(), refused.end(), std::back_inserter(merged));
    refused_ = std::move(merged);
    planned_ = false;
    return true;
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
        if (was != now) {
            lastComment = comments_.commentOf(relay);
            noteChange(i, head, edge, lastComment);
            lastEdge = i;
        } else {
            view.setMonitorCell(i % kBitsPerChannel + 1, i / kBitsPerChannel + 1, now ? relay : QString());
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
void MonitorCycle::noteListedChanges()
{
    listedChanges_.clear();
    watchBegins_.clear();
    for (std::size_t k = 0; k < plan_.watched.size(); ++k) {
        const WatchedChannel &channel = plan_.watched[k];
        const std::uint16_t now = words_[std::size_t(channel.word)];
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
        if (begun)
            watchBegins_.push_back(relay);
        if (observer_ && ((begun && on) || ((changed >> bit) & 1U)))
            listedChanges_.push_back(
                { relay, on ? Edge::On : Edge::Off, comments_.commentOf(relayText(relay)), begun });
    }
}

void MonitorCycle::noteSlowPeriod()
{
    if (slowTold_ || plan_.watched.empty() || !rhythm_.slowedByList())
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
    watchEnds_.clear();
    notices_.clear();
}

void MonitorCycle::headChanged(MonitorView &view)
{
    const RelayNumber head = view.head();
    for (int row = 1; row <= kWindowChannels; ++row)
        view.setRowLabel(row, relayText(head + RelayNumber(row - 1) * 100));
    state_ = MonitorState {};
    if (start_ == CycleStart::None)
        start_ = CycleStart::HeadChanged;
    view.clearLastChange();
}

} // namespace orvanel
