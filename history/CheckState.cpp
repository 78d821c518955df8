/*
 * Folds edges, marks and list revisions into one vector of devices, the listed ones first and
 * those kept aside after them, with a hash from relay to index beside it. noteEdge and setMark
 * only append devices and add one hash entry; setList reorders them and goes through
 * restoreDevices, which rebuilds the hash. A device's result is not stored but worked out from its
 * mark, its re-check and its first edges when asked. The logs of edges, outages, imports, sheets
 * and writes drop their oldest entry when full, while a full list of suspects refuses new ones.
 * The functions at the end turn table rows into the list and results into text.
 */
#include "history/CheckState.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace orvanel {

namespace {

DeviceCheck freshDevice(RelayNumber relay)
{
    DeviceCheck device;
    device.relay = relay;
    return device;
}

} // namespace

CheckResult DeviceCheck::result() const
{
    if (mark.kind == MarkKind::Failed)
        return CheckResult::Failed;
    if (mark.kind == MarkKind::Excluded)
        return CheckResult::Excluded;
    // A revision took the marks before it back: a 保留 here was given since.
    if (recheck.pending())
        return mark.kind == MarkKind::OnHold ? CheckResult::OnHold : CheckResult::Recheck;
    // An edge each way outranks 保留 here: a held device seen both ways is 済 without its mark being
    // taken back.
    if (seenOnAndOff())
        return CheckResult::Done;
    return mark.kind == MarkKind::OnHold ? CheckResult::OnHold : CheckResult::Unchecked;
}

std::pair<bool, bool> DeviceCheck::doneByInversion() const
{
    // A revision's time picks which pair of bits counts. With byInversion 6 (FirstOffInverted and
    // RecheckOnInverted) the answer is { false, true } without a re-check and { true, false } with
    // one.
    const bool rechecked = recheck.since >= 0;
    return { (byInversion & (rechecked ? RecheckOnInverted : FirstOnInverted)) != 0,
        (byInversion & (rechecked ? RecheckOffInverted : FirstOffInverted)) != 0 };
}

const DeviceCheck *CheckState::device(RelayNumber relay) const
{
    const int index = indexOf(relay);
    // The pointer goes into devices_, so it holds only until a device is added or the devices are
    // replaced.
    return index < 0 ? nullptr : &devices_[std::size_t(index)];
}

int CheckState::noteEdge(qint64 time, RelayNumber relay, bool on)
{
    // Counted and logged before the device is looked up, so an edge whose relay finds no room
    // aside still shows in edgesSeen and in the edge log.
    ++edgesSeen;
    lastChange = std::max(lastChange, time);
    keepEdge({ time, relay, on });
    int index = indexOf(relay);
    if (index < 0) {
        // listedCount_ is never above the size (restoreDevices clamps it), so this unsigned
        // difference cannot wrap.
        if (devices_.size() - listedCount_ >= kMaxDevicesAside)
            return -1;
        index = int(devices_.size());
        devices_.push_back(freshDevice(relay));
        indexOfRelay_.insert(relay, index);
    }
    const auto inversion = inversions_.constFind(relay);
    // Both ends of the window count: for an inversion at 10000, edges from 10000 to 15000 are the
    // inversion's, and one at 9999 or 15001 is not.
    const bool inverted
        = inversion != inversions_.cend() && time >= *inversion && time - *inversion <= kInversionEdgeMs;
    // The edge uses the entry up even when it fell outside the window, so one 反転 explains at most
    // one edge.
    if (inversion != inversions_.cend())
        inversions_.erase(inversion);
    DeviceCheck &device = devices_[std::size_t(index)];
    qint64 &first = on ? device.firstOn : device.firstOff;
    // Only the first edge each way is timed, and its inversion bit is set along with it. Later
    // edges only raise the count, so the bit keeps describing the edge whose time is stored.
    if (first < 0) {
        first = time;
        device.byInversion |= inverted ? (on ? FirstOnInverted : FirstOffInverted) : 0;
    }
    // After a revision the same edge can fill both pairs, the device's first times and the
    // re-check's. Edges from before the revision's time do not count towards the re-check.
    if (device.recheck.since >= 0 && time >= device.recheck.since) {
        qint64 &again = on ? device.recheck.firstOn : device.recheck.firstOff;
        if (again < 0) {
            again = time;
            device.byInversion |= inverted ? (on ? RecheckOnInverted : RecheckOffInverted) : 0;
        }
    }
    ++device.edges;
    return index;
}

void CheckState::noteInversion(qint64 time, RelayNumber relay)
{
    // Far fewer than the relays: a 反転 is a click, and each waits for one edge only.
    inversions_.insert(relay, time);
}

bool CheckState::noteLinkLost(qint64 time, const QString &reason)
{
    // Only the newest outage can be open (back is -1), so looking at the last one is enough.
    // Repeated reports during one outage leave its first time and reason as they were.
    if (!outages_.empty() && outages_.back().back < 0)
        return false;
    if (outages_.size() >= kKeptOutages)
        outages_.erase(outages_.begin());
    outages_.push_back({ time, -1, reason });
    lastChange = std::max(lastChange, time);
    return true;
}

bool CheckState::noteLinkBack(qint64 time)
{
    if (outages_.empty() || outages_.back().back >= 0)
        return false;
    outages_.back().back = time;
    lastChange = std::max(lastChange, time);
    return true;
}

bool CheckState::noteRhythm(const ReadRhythmKept &measured)
{
    // An unmeasured rhythm has -1, so the first real measurement is kept. The period is replaced
    // together with its pulse, and an equal pulse changes neither.
    if (measured.surePulse <= rhythm.surePulse)
        return false;
    rhythm = measured;
    return true;
}

void CheckState::keepEdge(const CheckEdge &edge)
{
    if (edges_.size() >= kKeptEdges)
        edges_.pop_front();
    edges_.push_back(edge);
}

// Fills the log only. Going through noteEdge instead would raise edgesSeen and the device's count
// again for an edge already in the stored progress.
void CheckState::restoreEdge(const CheckEdge &edge)
{
    keepEdge(edge);
}

bool CheckState::setList(std::span<const ListedDevice> list, qint64 time)
{
    // Order counts, so the same devices in another order are a different list. Details are not
    // compared or copied in here; setDetails sets them.
    const bool same = std::equal(list.begin(), list.end(), listed().begin(), listed().end(),
        [](const ListedDevice &a, const DeviceCheck &b) {
            return a.relay == b.relay && a.comment == b.comment;
        });
    if (same)
        return false;
    // Built apart from devices_, because device() below still searches the old vector, both its
    // listed devices and those aside. That is how a device that returns to the list gets its
    // progress back.
    std::vector<DeviceCheck> devices;
    devices.reserve(list.size() + devices_.size());
    QSet<RelayNumber> onList;
    for (const ListedDevice &entry : list) {
        const DeviceCheck *known = device(entry.relay);
        devices.push_back(known ? *known : freshDevice(entry.relay));
        devices.back().comment = entry.comment;
        onList.insert(entry.relay);
    }
    // Devices that leave the list are kept aside while they hold anything worth keeping.
    for (const DeviceCheck &old : devices_)
        if (!onList.contains(old.relay) && (old.edges > 0 || old.mark.kind != MarkKind::None))
            devices.push_back(old);
    // Positions have changed, so the hash must be rebuilt. For example, with A (3 edges) and B
    // (untouched) listed, a new list of C and A gives C fresh, A with its 3 edges, and no B.
    restoreDevices(std::move(devices), list.size());
    lastChange = std::max(lastChange, time);
    return true;
}

int CheckState::setMark(RelayNumber relay, const DeviceMark &mark)
{
    int index = indexOf(relay);
    if (index < 0) {
        // A mark read before the list that holds its device (made while the check was read)
        // waits aside for it.
        if (mark.kind == MarkKind::None || devices_.size() - listedCount_ >= kMaxDevicesAside)
            return -1;
        index = int(devices_.size());
        devices_.push_back(freshDevice(relay));
        indexOfRelay_.insert(relay, index);
    }
    // A mark taken back leaves the device as if never marked; its history says who took it back.
    DeviceCheck &device = devices_[std::size_t(index)];
    device.mark = mark.kind == MarkKind::None ? DeviceMark {} : mark;
    if (device.marks.size() >= DeviceCheck::kMaxMarks)
        device.marks.erase(device.marks.begin());
    device.marks.push_back(mark);
    lastChange = std::max(lastChange, mark.when);
    return index;
}

int CheckState::restoreMarks(RelayNumber relay, std::vector<DeviceMark> marks)
{
    // Sets only the history, not the current mark, and needs the device to be there already, so
    // restoreDevices has to come first.
    const int index = indexOf(relay);
    // A file may hold more than this program keeps: the newest, as setMark keeps them.
    if (marks.size() > DeviceCheck::kMaxMarks)
        marks.erase(marks.begin(), marks.end() - std::ptrdiff_t(DeviceCheck::kMaxMarks));
    if (index >= 0)
        devices_[std::size_t(index)].marks = std::move(marks);
    return index;
}

int CheckState::restoreInverted(RelayNumber relay, std::uint8_t byInversion)
{
    // Like restoreMarks, this finds only devices already restored; for an unknown relay nothing is
    // stored and -1 is returned.
    const int index = indexOf(relay);
    if (index >= 0)
        devices_[std::size_t(index)].byInversion = byInversion;
    return index;
}

int CheckState::setDetails(RelayNumber relay, const IoDetails &details, const Recheck &recheck)
{
    const int index = indexOf(relay);
    if (index < 0)
        return -1;
    DeviceCheck &device = devices_[std::size_t(index)];
    device.details = details;
    // Replaces the whole re-check, including the edges seen since the revision, so a caller must
    // pass those along to keep them. lastChange stays as it is.
    device.recheck = recheck;
    return index;
}

void CheckState::applyImport(const ListImport &import)
{
    for (const auto &[relay, reasons] : recheckReasons(*this, import.changes)) {
        const int index = indexOf(relay);
        if (index < 0)
            continue;
        DeviceCheck &device = devices_[std::size_t(index)];
        // result() looks at NG and 対象外 before the re-check, so an old mark left standing would
        // hide 要再確認. The history in marks is not touched.
        device.mark = {};
        // Assigned whole, so edges seen since an earlier revision no longer count. The device's
        // own firstOn and firstOff stay. Revision 3 with two reasons reads "改訂3: " and both joined
        // by "、".
        device.recheck
            = { import.time, QStringLiteral("改訂%1: %2").arg(import.revision).arg(reasons.join(u'、')) };
    }
    lastChange = std::max(lastChange, import.time);
    restoreImport(import);
}

int CheckState::nextRevision(bool changes) const
{
    // Taken from the newest import, not from the number of imports, which stops growing at
    // kKeptImports. After revision 4, an import with changes gets 5 and one without gets 4; with
    // no import yet they get 1 and 0.
    return (imports_.empty() ? 0 : imports_.back().revision) + (changes ? 1 : 0);
}

void CheckState::restoreImport(const ListImport &import)
{
    if (imports_.size() >= kKeptImports)
        imports_.erase(imports_.begin());
    imports_.push_back(import);
}

void CheckState::noteSheet(const IssuedSheet &sheet)
{
    if (sheets_.size() >= kKeptSheets)
        sheets_.erase(sheets_.begin());
    sheets_.push_back(sheet);
}

void CheckState::noteOutputWrite(const OutputWrite &write)
{
    // A write told again is among the last few: its feedback comes within seconds.
    const auto same = std::find_if(outputWrites_.rbegin(), outputWrites_.rend(),
        [&write](const OutputWrite &kept) { return kept.sameWrite(write); });
    // Overwritten where it stands, so a write told again keeps its place and pushes no other out.
    if (same != outputWrites_.rend()) {
        *same = write;
        return;
    }
    if (outputWrites_.size() >= kKeptOutputWrites)
        outputWrites_.erase(outputWrites_.begin());
    outputWrites_.push_back(write);
}

void CheckState::restoreDevices(std::vector<DeviceCheck> devices, std::size_t listedCount)
{
    devices_ = std::move(devices);
    // Clamped so that listed(), which spans the first listedCount_ devices, cannot reach past the
    // vector when a stored count is too large.
    listedCount_ = std::min(listedCount, devices_.size());
    reindex();
}

void CheckState::reindex()
{
    indexOfRelay_.clear();
    indexOfRelay_.reserve(qsizetype(devices_.size()));
    // Should a relay appear twice, insert replaces the earlier entry and the later device is the
    // one found.
    for (int index = 0; index < int(devices_.size()); ++index)
        indexOfRelay_.insert(devices_[std::size_t(index)].relay, index);
}

bool CheckState::raiseSuspect(const SuspectFinding &finding)
{
    // A new finding is never the same as one kept, so a full list keeps none: a cycle that
    // completes thousands of pairs does not search the list for each.
    if (suspects_.size() >= kMaxSuspects)
        return false;
    // A dismissal covers evidence that began up to its time. With dismissedAt 5000, a finding
    // since 4000 is dropped as known, and one since 6000 may be raised again.
    const bool known = std::any_of(suspects_.begin(), suspects_.end(), [&](const Suspect &kept) {
        return kept.sameKindAndDevices(finding.suspect)
            && (!kept.dismissed() || kept.dismissedAt >= finding.since);
    });
    return !known && keepSuspect(finding.suspect) >= 0;
}

int CheckState::keepSuspect(const Suspect &suspect)
{
    const auto same = std::find_if(
        suspects_.begin(), suspects_.end(), [&](const Suspect &kept) { return kept.sameAs(suspect); });
    // Tested before lastChange moves, so a refused suspect changes nothing. Replacing one already
    // kept works even when the list is full, so suspects can still be dismissed then.
    if (same == suspects_.end() && suspects_.size() >= kMaxSuspects)
        return -1;
    lastChange = std::max({ lastChange, suspect.found, suspect.dismissedAt });
    if (same != suspects_.end()) {
        *same = suspect;
        return int(same - suspects_.begin());
    }
    suspects_.push_back(suspect);
    return int(suspects_.size()) - 1;
}

CheckSummary CheckState::summary() const
{
    CheckSummary summary;
    // Devices kept aside are left out, so total() equals the number of listed devices.
    for (const DeviceCheck &device : listed()) {
        switch (device.result()) {
        case CheckResult::Done:
            ++summary.done;
            break;
        case CheckResult::Failed:
            ++summary.failed;
            break;
        case CheckResult::Excluded:
            ++summary.excluded;
            break;
        case CheckResult::OnHold:
        case CheckResult::Unchecked:
        case CheckResult::Recheck:
            ++summary.unchecked;
            break;
        }
    }
    return summary;
}

std::vector<ListedDevice> listedDevices(
    std::span<const IoListRow> rows, RelayNumber lastRelay, std::span<const IoDetails> details)
{
    std::vector<ListedDevice> list;
    // The lookup's rule: the first row of a relay decides its comment.
    QSet<RelayNumber> seen;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const IoListRow &row = rows[index];
        const std::optional<RelayNumber> relay = relayOfDeviceText(row.device, lastRelay);
        if (!relay || seen.contains(*relay))
            continue;
        // Noted before the comment is tested, so a first row with an empty comment settles the
        // relay: a later row of the same relay with a comment is not listed either.
        seen.insert(*relay);
        if (!row.comment.isEmpty())
            list.push_back({ *relay, row.comment, index < details.size() ? details[index] : IoDetails {} });
    }
    return list;
}

std::vector<SkippedIoRow> skippedIoRows(std::span<const IoListRow> rows, RelayNumber lastRelay)
{
    std::vector<SkippedIoRow> skipped;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const IoListRow &row = rows[index];
        // Rows with neither device nor comment are passed over. The second lookup, with the
        // largest relay number as the limit, tells a relay past this PLC's last one from text that
        // names no relay at all.
        if ((!row.device.isEmpty() || !row.comment.isEmpty()) && !relayOfDeviceText(row.device, lastRelay))
            skipped.push_back({ int(index) + 1, row.device, row.comment,
                relayOfDeviceText(row.device, std::numeric_limits<RelayNumber>::max()).has_value() });
    }
    return skipped;
}

QString resultText(CheckResult result)
{
    switch (result) {
    case CheckResult::Done:
        return QStringLiteral("済");
    case CheckResult::Failed:
        return QStringLiteral("NG");
    case CheckResult::Excluded:
        return QStringLiteral("対象外");
    case CheckResult::OnHold:
        return QStringLiteral("保留");
    case CheckResult::Recheck:
        return QStringLiteral("要再確認");
    case CheckResult::Unchecked:
        // Leaves the switch for the return below, which also gives a value outside the enum a
        // text.
        break;
    }
    return QStringLiteral("未");
}

QString markText(MarkKind kind)
{
    switch (kind) {
    case MarkKind::Excluded:
        return QStringLiteral("対象外");
    case MarkKind::Failed:
        return QStringLiteral("NG");
    case MarkKind::OnHold:
        return QStringLiteral("保留");
    case MarkKind::None:
        break;
    }
    return {};
}

QString checkSummaryText(const CheckSummary &summary)
{
    return QStringLiteral("済 %1 / NG %2 / 対象外 %3 / 未確認 %4")
        .arg(summary.done)
        .arg(summary.failed)
        .arg(summary.excluded)
        .arg(summary.unchecked);
}

} // namespace orvanel
