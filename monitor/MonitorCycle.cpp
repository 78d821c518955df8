#include "monitor/MonitorCycle.h"

#include "core/Errors.h"
#include "plc/PlcAccess.h"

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

bool MonitorCycle::run(MonitorView &view)
{
    if (!plc_.Active())
        return false;
    const RelayNumber head = readRelayNumber(view.headText());
    readWords(head);
    expandBits();
    const bool changed = writeRelays(view, head);
    state_.GB_PrevBits = state_.GB_Bits;
    view.toggleHeartbeat();
    return changed;
}

// Each read is bounded by the PLC link; the bound on all of them together keeps a PLC that
// answers just in time from freezing the window for ten times as long.
void MonitorCycle::readWords(RelayNumber head)
{
    const std::int64_t start = clock_();
    for (int slot = 0; slot < kWindowChannels; ++slot) {
        const QString first = relayText(head + RelayNumber(slot) * 100);
        state_.GB_ReadWords[slot] = static_cast<std::uint16_t>(plc_.ReadDevice(ChannelWordDevice, first));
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
            state_.GB_Bits[slot * kBitsPerChannel + bit] = (state_.GB_ReadWords[slot] >> bit) & 1U;
}

bool MonitorCycle::writeRelays(MonitorView &view, RelayNumber head)
{
    bool changed = false;
    for (int i = 0; i < kWindowRelays; ++i) {
        const QString relay = relayText(windowRelay(head, i));
        const bool was = state_.GB_PrevBits[i] != 0;
        const bool now = state_.GB_Bits[i] != 0;
        if (was != now) {
            view.showLastChange(relay, now ? Edge::On : Edge::Off);
            view.showLastChangeComment(comments_.GetDeviceComment(relay));
            changed = true;
        } else {
            view.setMonitorCell(i % kBitsPerChannel + 1, i / kBitsPerChannel + 1, now ? relay : QString());
        }
    }
    return changed;
}

void MonitorCycle::headChanged(MonitorView &view)
{
    const RelayNumber head = readRelayNumber(view.headText());
    for (int row = 1; row <= kWindowChannels; ++row)
        view.setRowLabel(row, relayText(head + RelayNumber(row - 1) * 100));
    state_ = MonitorState {};
    view.clearLastChange();
}

} // namespace orvanel
