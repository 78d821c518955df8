#pragma once

#include "monitor/ReadPlan.h"
#include "monitor/ReadRhythm.h"
#include "monitor/RelayNumbers.h"

#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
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

// One relay that changed in a cycle, or that was ON as its watching began.
struct RelayChange {
    RelayNumber relay;
    Edge edge;
    QString comment; // its comment at that moment
    bool initial = false; // ON as its watching began (OPEN, a new window, a newly listed relay)
};

// Why a cycle begins a new stretch of the record.
enum class CycleStart {
    None, // an ordinary cycle: the changes are its edges
    Opened, // the first cycle after OPEN: the changes are the relays ON, not edges
    HeadChanged, // the first cycle of a new window: the changes are the relays ON, not edges
};

// The listed relays outside the window that a cycle read; of them, those it read for the
// first time (all of them after OPEN); and the relays it no longer reads since the cycle
// before, the window's aside.
struct ListWatch {
    std::span<const RelayNumber> listed;
    std::span<const RelayNumber> begins;
    std::span<const RelayNumber> ends;
};

// What one completed cycle found: the changes of the window and of the listed relays outside
// it, in relay order.
struct CycleChanges {
    CycleStart start;
    RelayNumber head;
    std::span<const RelayChange> changes;
    ListWatch list;
    // How often the relays are read, in milliseconds; nothing until measured.
    std::optional<std::int64_t> period;
    std::optional<std::int64_t> surePulse;
    // What the user should be told once: the listed relays the cycle does not read, a
    // period the list makes too long.
    std::span<const QString> notices;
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
    // How many devices a notice names before it counts the rest.
    static constexpr int kNamedDevices = 20;

    MonitorCycle(PlcAccess &plc, const CommentLookup &comments, Clock clock = {});

    // One cycle while the link is active: read the ten channel words of the window and
    // the words of the listed relays (in as few requests as the link makes cheapest, see
    // planReads), find the edges, write the grid and the last change. Says whether an edge of the window was
    // found; the listed relays reach only the observer. Does nothing when the link is not active. A failing
    // read, and reads that took longer than kReadTimeLimit together, throw PlcError and store nothing; a
    // request the PLC refuses as out of its range (PlcRangeError) leaves the listed relays it carried unread
    // from then on, and the cycle reads again without them.
    CycleResult run(MonitorView &view);

    // The relays of the I/O list (the checklist's devices), watched every cycle besides
    // the window; the plan of the reads is made anew at the next cycle. Says whether the
    // list changed.
    bool setListedRelays(std::vector<RelayNumber> relays);
    // The listed relays, sorted, without repeats.
    const std::vector<RelayNumber> &listedRelays() const { return listed_; }

    // A new head device: row labels, monitor state reset, last change cleared.
    void headChanged(MonitorView &view);

    // The observer (none by default) sees every completed cycle; it must outlive the cycle.
    void setObserver(CycleObserver *observer) { observer_ = observer; }
    // The link was opened: the next cycle starts the record afresh, the listed relays'
    // states included. The monitor state is kept, so what the window shows still compares
    // with the last cycle before.
    void linkOpened();

    MonitorState &state() { return state_; }
    const MonitorState &state() const { return state_; }
    // The plan of the latest cycle's reads.
    const ReadPlan &plan() const { return plan_; }

private:
    void readWords(RelayNumber head);
    void planFor(RelayNumber head);
    bool readRequests(std::int64_t start);
    bool leaveOutRefusedRequest();
    void expandBits();
    bool writeRelays(MonitorView &view, RelayNumber head);
    void noteChange(int index, RelayNumber head, Edge edge, const QString &comment);
    void noteListedChanges();
    void noteChannelChanges(
        RelayNumber first, std::uint16_t now, std::uint16_t begins, std::uint16_t changed);
    void noteSlowPeriod();
    void reportChanges(RelayNumber head);

    PlcAccess &plc_;
    const CommentLookup &comments_;
    Clock clock_;
    MonitorState state_;
    CycleObserver *observer_ = nullptr;
    CycleStart start_ = CycleStart::Opened;
    std::vector<RelayChange> changes_; // the window's
    std::vector<RelayChange> listedChanges_;
    std::vector<RelayChange> reported_;

    // The list and the plan of the reads, made when the list, the head or the link's cost
    // changes.
    std::vector<RelayNumber> listed_;
    std::vector<RelayNumber> refused_; // listed relays the PLC refused as out of its range
    ReadPlan plan_;
    bool planned_ = false;
    RelayNumber plannedHead_ = 0;
    ReadCost plannedCost_;
    std::size_t readingRequest_ = 0;
    std::vector<std::uint16_t> words_; // the words of the latest reads, in the plan's order
    // Per watched channel of the plan: its word in the cycle before, and the listed bits
    // whose state that word tells (a relay newly read has none yet).
    std::vector<std::uint16_t> listedWords_;
    std::vector<std::uint16_t> knownBits_;
    std::vector<RelayNumber> listedRelays_;
    std::vector<RelayNumber> watchBegins_;
    std::vector<RelayNumber> watchEnds_;

    ReadRhythm rhythm_;
    std::vector<QString> notices_;
    bool unreadTold_ = false;
    bool slowTold_ = false;
};

} // namespace orvanel
