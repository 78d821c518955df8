#include "monitor/MonitorCycle.h"

#include "core/Errors.h"
#include "plc/PlcAccess.h"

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

} // namespace

MonitorCycle::MonitorCycle(PlcAccess &plc, const CommentLookup &comments, Clock clock)
    : plc_(plc)
    , comments_(comments)
    , clock_(clock ? std::move(clock) : Clock(steadyClock))
{
}

CycleResult MonitorCycle::run(MonitorView &view)
{
    if (!plc_.isActive())
        return CycleResult::LinkDown;
    const RelayNumber head = view.head();
    readChannelWords(head);
    expandBits();
    const bool changed = writeRelays(view, head);
    state_.prevBits = state_.bits;
    reportChanges(head);
    return changed ? CycleResult::Edges : CycleResult::NoEdge;
}

// Each read is bounded by the PLC link; the bound on all of them together keeps a PLC that
// answers just in time from freezing the window for ten times as long.
void MonitorCycle::readChannelWords(RelayNumber head)
{
    const std::int64_t start = clock_();
    for (int slot = 0; slot < kWindowChannels; ++slot) {
        const RelayAddress first = RelayAddress::fromNumber(head + RelayNumber(slot) * 100, 4);
        state_.readWords[slot] = static_cast<std::uint16_t>(plc_.readDevice(DeviceKind::ChannelWord, first));
        const std::int64_t taken = clock_() - start;
        if (taken > kReadTimeLimit.count())
            throw PlcError(
                QStringLiteral("PLC の応答が遅すぎます: %1 回の読み出しに %2 秒 (1 回 %3 秒) かかりました。"
                               "1 サイクルの読み出しは %4 秒までです")
                    .arg(slot + 1)
                    .arg(seconds(taken, 1), seconds(taken / (slot + 1), 2),
                        seconds(kReadTimeLimit.count(), 0)));
    }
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
    bool changed = false;
    for (int i = 0; i < kWindowRelays; ++i) {
        const QString relay = relayText(windowRelay(head, i));
        const bool was = state_.prevBits[i] != 0;
        const bool now = state_.bits[i] != 0;
        const Edge edge = now ? Edge::On : Edge::Off;
        if (was != now) {
            view.showLastChange(relay, edge);
            const QString comment = comments_.commentOf(relay);
            view.showLastChangeComment(comment);
            noteChange(i, head, edge, comment);
            changed = true;
        } else {
            view.setMonitorCell(i % kBitsPerChannel + 1, i / kBitsPerChannel + 1, now ? relay : QString());
            if (now && start_ != CycleStart::None && observer_)
                noteChange(i, head, edge, comments_.commentOf(relay));
        }
    }
    return changed;
}

// A starting cycle keeps the relays that are ON (its edges to OFF are no part of the
// starting state); any other cycle keeps its edges.
void MonitorCycle::noteChange(int index, RelayNumber head, Edge edge, const QString &comment)
{
    if (!observer_ || (start_ != CycleStart::None && edge == Edge::Off))
        return;
    changes_.push_back({ windowRelay(head, index), edge, comment });
}

void MonitorCycle::reportChanges(RelayNumber head)
{
    const CycleStart start = std::exchange(start_, CycleStart::None);
    if (observer_)
        observer_->cycleCompleted({ start, head, changes_ });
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
