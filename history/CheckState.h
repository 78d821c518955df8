#pragma once

#include "history/ListRevision.h"
#include "history/OutputWrite.h"
#include "history/SuspicionFinder.h"
#include "monitor/RelayNumbers.h"

#include <QHash>
#include <QMetaType>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace orvanel {

// What the engineer said about a device. None is automatic: the edges decide.
enum class MarkKind : std::uint8_t { None, Excluded, Failed, OnHold };

struct DeviceMark {
    // What the PC lets one type; a phone's notes are shorter.
    static constexpr qsizetype kMaxNoteCharacters = 200;
    static constexpr qsizetype kMaxNameCharacters = 40; // the 確認者's, a witness's, an approver's
    MarkKind kind = MarkKind::None;
    QString note;
    QString who;
    qint64 when = -1; // milliseconds since the epoch; -1 without a mark
    bool operator==(const DeviceMark &) const = default;
};

// Which of a device's edges that count were written by the PC's 反転 rather than seen in
// the field: bits of DeviceCheck::byInversion.
enum InvertedEdge : std::uint8_t {
    FirstOnInverted = 1,
    FirstOffInverted = 2,
    RecheckOnInverted = 4, // the first ON since a revision set the device back
    RecheckOffInverted = 8,
};

// Where a device stands: 済, NG, 対象外, 保留, 未, or 要再確認 after a revised list.
enum class CheckResult : std::uint8_t { Done, Failed, Excluded, OnHold, Unchecked, Recheck };

// One device of a check: its place in the I/O list, its progress and its mark, the
// columns of the list's file beyond device and comment, and a revision's re-check.
struct DeviceCheck {
    RelayNumber relay = 0;
    QString comment;
    qint64 firstOn = -1; // time of its first ON edge; -1 before it
    qint64 firstOff = -1;
    std::uint32_t edges = 0;
    DeviceMark mark;
    // Every mark given, oldest first, a mark taken back among them (its kind None): the
    // newest kMaxMarks.
    static constexpr std::size_t kMaxMarks = 50;
    std::vector<DeviceMark> marks;
    IoDetails details;
    Recheck recheck;
    std::uint8_t byInversion = 0; // InvertedEdge bits

    bool seenOnAndOff() const { return firstOn >= 0 && firstOff >= 0; }
    // NG wins over everything, 対象外 counts as done; a device set back by a revision is
    // 要再確認 (or 保留) until seen both ways since; an edge each way is 済.
    CheckResult result() const;
    bool done() const { return result() == CheckResult::Done || result() == CheckResult::Excluded; }
    // Whether the edges that make it 済 (since a revision set it back, if one did) were
    // written by the PC's 反転: ON, OFF.
    std::pair<bool, bool> doneByInversion() const;
    bool operator==(const DeviceCheck &) const = default;
};

struct ListedDevice {
    RelayNumber relay;
    QString comment;
    IoDetails details {}; // what an imported list gives; the list itself is relay and comment
    bool operator==(const ListedDevice &) const = default;
};

// A sign-off sheet made of the check: when, and the fingerprint of the data it showed.
struct IssuedSheet {
    qint64 time;
    QString fingerprint;
    bool operator==(const IssuedSheet &) const = default;
};

// The link to the PLC lost (通信断) while the monitor retried by itself, and back (復帰).
struct LinkOutage {
    qint64 lost;
    qint64 back = -1; // -1 while it lasts
    QString reason;
    bool operator==(const LinkOutage &) const = default;
};

// How often the relays were read: the period and the shortest pulse sure to be seen, in
// milliseconds; -1 before measured.
struct ReadRhythmKept {
    qint64 period = -1;
    qint64 surePulse = -1;
    bool operator==(const ReadRhythmKept &) const = default;
};

struct CheckEdge {
    qint64 time;
    RelayNumber relay;
    bool on;
    bool operator==(const CheckEdge &) const = default;
};

// What the sheet says the check is of, typed once and changeable, and the names of the
// witness and the approver where typed. Each text is at most kMaxHeaderCharacters.
struct CheckHeader {
    static constexpr qsizetype kMaxHeaderCharacters = 100;
    QString project; // the project or machine
    QString customer;
    QString drawing; // the I/O list's drawing number
    QString revision; // the I/O list's revision
    QString plcAddress;
    QString witness; // 立会者
    QString approver; // 承認者

    // The texts in the order above.
    std::array<QString *, 7> texts()
    {
        return { &project, &customer, &drawing, &revision, &plcAddress, &witness, &approver };
    }
    std::array<const QString *, 7> texts() const
    {
        return { &project, &customer, &drawing, &revision, &plcAddress, &witness, &approver };
    }
    // Whether what identifies the check was typed (the names are asked for apart).
    bool identified() const { return !project.isEmpty() || !customer.isEmpty() || !drawing.isEmpty(); }
    bool operator==(const CheckHeader &) const = default;
};

// The count: 済, NG, 対象外 and 未確認 (保留 among them).
struct CheckSummary {
    int done = 0;
    int failed = 0;
    int excluded = 0;
    int unchecked = 0;
    int total() const { return done + failed + excluded + unchecked; }
    bool operator==(const CheckSummary &) const = default;
};

// A check of one I/O list, as it lasts over days: every device's progress and mark, the
// newest edges, who and what. Devices are known by relay number: a comment that changes
// keeps the progress; a device that leaves the list is kept aside (and comes back with its
// progress); edges of relays off the list are kept aside too, so that a comment given
// later finds them checked.
class CheckState {
public:
    // Edges listed; older ones still count in the devices' progress.
    static constexpr std::size_t kKeptEdges = 100'000;
    // Devices kept aside; edges of further relays off the list count only in edgesSeen.
    static constexpr std::size_t kMaxDevicesAside = 100'000;
    // Suspects kept, dismissed ones among them; further ones are not raised.
    static constexpr std::size_t kMaxSuspects = 1000;
    // Imports of the list and sheets made remembered: the newest.
    static constexpr std::size_t kKeptImports = 100;
    static constexpr std::size_t kKeptSheets = 1000;
    // Outages of the link kept: the newest.
    static constexpr std::size_t kKeptOutages = 1000;
    // An edge of a relay this soon after the PC's 反転 wrote it is the inversion's.
    static constexpr qint64 kInversionEdgeMs = 5000;
    // Writes of outputs from the phone remembered: the newest.
    static constexpr std::size_t kKeptOutputWrites = 10'000;

    QString listFile; // the comment file; empty for a table never saved
    QString plcModel; // the model list's entry chosen
    QString plcAnswer; // the model the PLC itself answered to "?K"; empty without an answer
    QString listDigest; // SHA-256 of the comment file's bytes as last read or saved, hex
    QString inspector; // the 確認者
    CheckHeader header;
    qint64 started = 0;
    qint64 lastChange = 0;
    std::uint64_t edgesSeen = 0;
    // The slowest reading of the check: the longest sure pulse measured, with its period.
    ReadRhythmKept rhythm;

    // The listed devices in list order, then those kept aside.
    const std::vector<DeviceCheck> &devices() const { return devices_; }
    std::span<const DeviceCheck> listed() const { return { devices_.data(), listedCount_ }; }
    // Index into devices(), or -1.
    int indexOf(RelayNumber relay) const { return indexOfRelay_.value(relay, -1); }
    const DeviceCheck *device(RelayNumber relay) const;
    const std::deque<CheckEdge> &edges() const { return edges_; }
    // In the order found.
    const std::vector<Suspect> &suspects() const { return suspects_; }
    // Oldest first.
    const std::vector<ListImport> &imports() const { return imports_; }
    const std::vector<IssuedSheet> &sheets() const { return sheets_; }
    // Oldest first.
    const std::vector<LinkOutage> &outages() const { return outages_; }
    const std::vector<OutputWrite> &outputWrites() const { return outputWrites_; }

    // Returns the device's index, or -1 when it is no longer kept. The relay's first edge
    // within kInversionEdgeMs after noteInversion is the inversion's.
    int noteEdge(qint64 time, RelayNumber relay, bool on);
    // The PC's 反転 wrote the relay at the time.
    void noteInversion(qint64 time, RelayNumber relay);
    // The link was lost (once until it is back), and is back; whether it was kept.
    bool noteLinkLost(qint64 time, const QString &reason);
    bool noteLinkBack(qint64 time);
    // Keeps the rhythm when its sure pulse is the longest yet; whether it was kept.
    bool noteRhythm(const ReadRhythmKept &measured);
    // Replaces the list; whether it differed.
    bool setList(std::span<const ListedDevice> list, qint64 time);
    // Returns the device's index; a device on no list is kept aside with its mark. -1 when
    // a mark is taken back from a device not kept, or no more devices are kept aside.
    int setMark(RelayNumber relay, const DeviceMark &mark);
    // Sets a known device's details and re-check as given; its index, or -1.
    int setDetails(RelayNumber relay, const IoDetails &details, const Recheck &recheck);
    // Keeps an import of the list and sets the devices its changes need checked again back
    // to 要再確認 from its time, their marks taken back, with the changes as the reason.
    void applyImport(const ListImport &import);
    // The revision number an import with or without changes gets.
    int nextRevision(bool changes) const;
    void noteSheet(const IssuedSheet &sheet);
    // Keeps a write of an output, in place of the same write told before (sameWrite).
    void noteOutputWrite(const OutputWrite &write);

    // Keeps a suspect found, unless the same one stands undismissed or was dismissed after
    // its evidence began, or kMaxSuspects are kept; whether it was kept.
    bool raiseSuspect(const SuspectFinding &finding);
    // Keeps the suspect as given, in place of the same one (a dismissal) or after the others
    // while there is room; its index, or -1.
    int keepSuspect(const Suspect &suspect);

    CheckSummary summary() const;
    bool operator==(const CheckState &) const = default;

    // For reading a stored check: devices as they were, the listed first.
    void restoreDevices(std::vector<DeviceCheck> devices, std::size_t listedCount);
    void restoreEdge(const CheckEdge &edge);
    // Keeps an import without applying it again.
    void restoreImport(const ListImport &import);
    // Sets a known device's marks given and its edges by inversion as they were; its index, or -1.
    int restoreMarks(RelayNumber relay, std::vector<DeviceMark> marks);
    int restoreInverted(RelayNumber relay, std::uint8_t byInversion);

private:
    void keepEdge(const CheckEdge &edge);
    void reindex();

    std::vector<DeviceCheck> devices_;
    std::size_t listedCount_ = 0;
    QHash<RelayNumber, int> indexOfRelay_;
    std::deque<CheckEdge> edges_;
    std::vector<Suspect> suspects_;
    std::vector<ListImport> imports_;
    std::vector<IssuedSheet> sheets_;
    std::vector<LinkOutage> outages_;
    // Relays the PC's 反転 wrote, and when, until their next edge.
    QHash<RelayNumber, qint64> inversions_;
    std::vector<OutputWrite> outputWrites_;
};

// The I/O list of a comment table: the first row of each device number whose comment is
// not empty, as the lookup finds comments.
struct IoListRow {
    QString device;
    QString comment;
};
// A row of the I/O list whose device text names no relay of the PLC (relayOfDeviceText): a
// header, a note, a data device, or a relay number past the PLC's last relay. It is no I/O
// to check.
struct SkippedIoRow {
    int tableRow; // the comment table's row, the first being 1
    QString device;
    QString comment;
    bool pastLastRelay = false; // a relay number, but past the PLC's last relay
    bool operator==(const SkippedIoRow &) const = default;
};
// Devices name relays up to lastRelay, the last relay of the PLC's model. An imported list
// gives each row's details too (details[i] those of rows[i]); the comment table gives none.
std::vector<ListedDevice> listedDevices(
    std::span<const IoListRow> rows, RelayNumber lastRelay, std::span<const IoDetails> details = {});
// The rows with text whose device names no relay, rows[i] being the table's row i + 1.
std::vector<SkippedIoRow> skippedIoRows(std::span<const IoListRow> rows, RelayNumber lastRelay);

// "済", "NG", "対象外", "保留", "未", "要再確認".
QString resultText(CheckResult result);
// "対象外", "NG", "保留", or empty for none.
QString markText(MarkKind kind);
// "済 37 / NG 2 / 対象外 5 / 未確認 76".
QString checkSummaryText(const CheckSummary &summary);

} // namespace orvanel

Q_DECLARE_METATYPE(orvanel::CheckState)
