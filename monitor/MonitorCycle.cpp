#include "monitor/MonitorCycle.h"

#include "plc/PlcAccess.h"

namespace orvanel {

MonitorCycle::MonitorCycle(PlcAccess &plc, const CommentLookup &comments)
    : plc_(plc)
    , comments_(comments)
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

void MonitorCycle::readWords(RelayNumber head)
{
    for (int slot = 0; slot < kWindowChannels; ++slot) {
        const QString first = relayText(head + RelayNumber(slot) * 100);
        state_.GB_ReadWords[slot] = static_cast<std::uint16_t>(plc_.ReadDevice(ChannelWordDevice, first));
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
