#pragma once

#include "monitor/RelayNumbers.h"

#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace orvanel {

class PlcAccess;

// The monitor state, zero at start and reset only by a head change.
struct MonitorState {
    std::array<std::uint16_t, kWindowChannels> readWords {};
    std::array<std::uint16_t, kWindowChannels> sentWords {};
    std::array<std::uint8_t, kWindowRelays> bits {};
    std::array<std::uint8_t, kWindowRelays> prevBits {};
};

enum class Edge { On, Off };

// What one call of MonitorCycle::run did.
enum class CycleResult {
    LinkDown, // nothing read: the link is not active
    NoEdge, // read; no relay changed
    Edges, // read; at least one relay changed
};

// What the cycle reads from and writes to the window.
class MonitorView {
public:
    virtual ~MonitorView() = default;
    virtual RelayNumber head() const = 0; // headEdit, read as a relay number
    virtual void showLastChange(const QString &relay, Edge edge) = 0; // lastRelayEdit, lastEdgeEdit
    virtual void showLastChangeComment(const QString &comment) = 0; // lastCommentEdit
    virtual void clearLastChange() = 0; // lastRelayEdit, lastEdgeEdit
    virtual void setMonitorCell(int column, int row, const QString &text) = 0;
    virtual void setRowLabel(int row, const QString &text) = 0;
};

// Where the cycle finds the comment of a relay that changed.
class CommentLookup {
public:
    virtual ~CommentLookup() = default;
    // The comment of the relay the text names; empty when it has none.
    virtual QString commentOf(const QString &devStr) const = 0;
};

// One relay that changed in a cycle, or that was ON when a record of the cycles starts.
struct RelayChange {
    RelayNumber relay;
    Edge edge;
    QString comment; // its comment at that moment
};

// Why a cycle begins a new stretch of the record.
enum class CycleStart {
    None, // an ordinary cycle: the changes are its edges
    Opened, // the first cycle after OPEN: the changes are the relays ON, not edges
    HeadChanged, // the first cycle of a new window: the changes are the relays ON, not edges
};

// What one completed cycle found, in relay index order.
struct CycleChanges {
    CycleStart start;
    RelayNumber head;
    std::span<const RelayChange> changes;
};

// Whoever keeps a record of the cycles. Called at the end of every cycle that read the
// PLC, before the speech step; it must not hold the cycle longer than a few appends.
class CycleObserver {
public:
    virtual ~CycleObserver() = default;
    virtual void cycleCompleted(const CycleChanges &cycle) = 0;
};

class MonitorCycle {
public:
    using Clock = std::function<std::int64_t()>; // milliseconds
    // The reads of one cycle hold the window; a PLC slower than this together ends the
    // cycle as a failing read does.
    static constexpr std::chrono::milliseconds kReadTimeLimit { 2000 };

    MonitorCycle(PlcAccess &plc, const CommentLookup &comments, Clock clock = {});

    // One cycle while the link is active: read the ten channel words, find the edges,
    // write the grid and the last change. Does nothing when the link is not active. A
    // failing read, and reads that took longer than kReadTimeLimit together, throw
    // PlcError and leave the words read so far stored and the relay states untouched.
    CycleResult run(MonitorView &view);

    // A new head device: row labels, monitor state reset, last change cleared.
    void headChanged(MonitorView &view);

    // The observer (none by default) sees every completed cycle; it must outlive the cycle.
    void setObserver(CycleObserver *observer) { observer_ = observer; }
    // The link was opened: the next cycle starts the record afresh. The monitor state is
    // kept, so what the window shows still compares with the last cycle before.
    void linkOpened() { start_ = CycleStart::Opened; }

    MonitorState &state() { return state_; }
    const MonitorState &state() const { return state_; }

private:
    void readChannelWords(RelayNumber head);
    void expandBits();
    bool writeRelays(MonitorView &view, RelayNumber head);
    void noteChange(int index, RelayNumber head, Edge edge, const QString &comment);
    void reportChanges(RelayNumber head);

    PlcAccess &plc_;
    const CommentLookup &comments_;
    Clock clock_;
    MonitorState state_;
    CycleObserver *observer_ = nullptr;
    CycleStart start_ = CycleStart::Opened;
    std::vector<RelayChange> changes_;
};

} // namespace orvanel
