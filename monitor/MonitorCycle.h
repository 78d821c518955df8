#pragma once

#include "monitor/ReadPlan.h"
#include "monitor/ReadRhythm.h"
#include "monitor/RelayNumbers.h"

#include <QString>
#include <QStringList>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace orvanel {

// The monitor state, zero at start and reset only by a head change.
struct MonitorState {
    std::array<std::uint16_t, kWindowChannels> readWords {};
    std::array<std::uint16_t, kWindowChannels> sentWords {};
    std::array<std::uint8_t, kWindowRelays> bits {};
    std::array<std::uint8_t, kWindowRelays> prevBits {};
};

enum class Edge { On, Off };

// What one cycle did.
enum class CycleResult {
    LinkDown, // nothing read: the link is not active
    NoEdge, // read; no relay changed
    Edges, // read; at least one relay changed
};

// What the link reads for one cycle, asked on the window's thread: the window at the head
// and the listed relays (sorted, without repeats; a new list comes as a new vector).
struct ReadOrder {
    RelayNumber head = 0;
    std::shared_ptr<const std::vector<RelayNumber>> listed;
};

// What a cycle's reads found on the link, handed to the window's thread.
struct CycleReads {
    RelayNumber head = 0;
    std::shared_ptr<const ReadPlan> plan; // the plan the words follow
    std::vector<std::uint16_t> words; // the words of its requests, one request after the other
    std::int64_t start = 0; // milliseconds, when the reads began and ended
    std::int64_t end = 0;
    // What the user should be told once: listed devices not read, or refused by the PLC.
    std::vector<QString> notices;
};

// What the cycle reads from and writes to the window: the run's state.
//
// Threads: the window's.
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
//
// Threads: called on the window's.
class CycleObserver {
public:
    virtual ~CycleObserver() = default;
    virtual void cycleCompleted(const CycleChanges &cycle) = 0;
};

// The monitor cycle on the window's thread, between the link's reads: it asks what the link
// is to read (order), and takes what the link read (apply): the edges, the grid, the last
// change and the observer. The reads themselves are CycleReader's, on the link's thread.
//
// Threads: the window's.
class MonitorCycle {
public:
    // How many devices a notice names before it counts the rest.
    static constexpr int kNamedDevices = 20;

    explicit MonitorCycle(const CommentLookup &comments);

    // The reads of the next cycle, at the head the view shows.
    ReadOrder order(const MonitorView &view) const;
    // A cycle whose reads the link completed, at the head they were asked for: expand the
    // words, find the edges, write the grid and the last change, and tell the observer.
    // Says whether an edge of the window was found; the listed relays reach only the
    // observer.
    CycleResult apply(MonitorView &view, const CycleReads &reads);
    // A cycle that read nothing, the link being down, or whose reads failed: the next
    // reads follow no other.
    void readsStopped() { rhythm_.interrupt(); }

    // The relays of the I/O list (the checklist's devices), watched every cycle besides
    // the window; the link plans its reads anew at the next cycle. Says whether the list
    // changed.
    bool setListedRelays(std::vector<RelayNumber> relays);
    // The listed relays, sorted, without repeats.
    const std::vector<RelayNumber> &listedRelays() const { return *listed_; }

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
    const ReadPlan &plan() const { return *plan_; }

private:
    void adoptPlan(const std::shared_ptr<const ReadPlan> &plan, RelayNumber head);
    void expandBits();
    bool writeRelays(MonitorView &view, RelayNumber head);
    void noteChange(int index, RelayNumber head, Edge edge, const QString &comment);
    void noteListedChanges(const std::vector<std::uint16_t> &words);
    void noteChannelChanges(
        RelayNumber first, std::uint16_t now, std::uint16_t begins, std::uint16_t changed);
    void noteSlowPeriod();
    void reportChanges(RelayNumber head);

    const CommentLookup &comments_;
    MonitorState state_;
    CycleObserver *observer_ = nullptr;
    CycleStart start_ = CycleStart::Opened;
    std::vector<RelayChange> changes_; // the window's
    std::vector<RelayChange> listedChanges_;
    std::vector<RelayChange> reported_;

    std::shared_ptr<const std::vector<RelayNumber>> listed_;
    // The plan of the latest reads; per watched channel of it, its word in the cycle before
    // and the listed bits whose state that word tells (a relay newly read has none yet).
    std::shared_ptr<const ReadPlan> plan_;
    std::vector<std::uint16_t> listedWords_;
    std::vector<std::uint16_t> knownBits_;
    std::vector<RelayNumber> listedRelays_;
    std::vector<RelayNumber> watchBegins_;
    std::vector<RelayNumber> watchEnds_;

    ReadRhythm rhythm_;
    std::vector<QString> notices_;
    bool slowTold_ = false;
};

// "0016, 1200, 1201 ほか 12 デバイス": at most MonitorCycle::kNamedDevices named.
QString deviceList(std::span<const RelayNumber> relays);
// "I/O リストのうち N デバイスは監視しません。" and the reasons, one a line.
QString unreadNotice(std::size_t count, const QStringList &reasons);

} // namespace orvanel
