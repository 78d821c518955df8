/*
 * Keeps the check in memory as a table model and hands each change to the writer as a journal
 * record. A change is applied to state_ first, then passed to keep(), and the views are told
 * through deviceChanged() or a model reset. Opening a list shows a fresh check at once and sets
 * loading_; the check from the disk comes back later through a queued signal to checkRead(), which
 * lays the records kept meanwhile over it. generation_ rises with each open, continued or new
 * check, so that late answers for an earlier one are ignored. shown_ holds the indexes of the
 * visible devices in ascending order, and summary_ is moved along with each result.
 */
#include "history/Checklist.h"

#include "core/ShownText.h"
#include "history/CheckJournal.h"
#include "history/CheckWriter.h"
#include "history/HistoryCsv.h"
#include "monitor/MonitorCycle.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <iterator>

namespace orvanel {

namespace {

// A negative time stands for something that has not happened and shows as an empty cell.
QString timeOrEmpty(qint64 time)
{
    return time < 0 ? QString() : historyTimeText(time);
}

// Called with -1 for the old result and +1 for the new one, so the totals stay right without a
// recount. On hold and recheck count as unchecked.
void count(CheckSummary &summary, CheckResult result, int delta)
{
    switch (result) {
    case CheckResult::Done:
        summary.done += delta;
        break;
    case CheckResult::Failed:
        summary.failed += delta;
        break;
    case CheckResult::Excluded:
        summary.excluded += delta;
        break;
    case CheckResult::OnHold:
    case CheckResult::Unchecked:
    case CheckResult::Recheck:
        summary.unchecked += delta;
        break;
    }
}

} // namespace

// Without a store there is no writer_: the check lives in memory only, and the methods below test
// for that before they hand anything over.
Checklist::Checklist(Clock clock, QObject *parent)
    : QAbstractTableModel(parent)
    , clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
{
    state_ = freshState(QString());
}

Checklist::Checklist(const CheckStore &store, Clock clock, QObject *parent)
    : Checklist(std::move(clock), parent)
{
    // The writer reports from its own thread; the check it read is taken in on this one.
    connect(this, &Checklist::checkArrived, this, &Checklist::checkRead, Qt::QueuedConnection);
    connect(
        this, &Checklist::keptCheckArrived, this,
        [this](quint64 generation, const KeptCheck &check) {
            if (generation == generation_)
                emit keptCheckFound(check);
        },
        Qt::QueuedConnection);
    CheckWriter::Events events;
    events.opened = [this](std::uint64_t generation, const CheckState &state, bool begun) {
        emit checkArrived(generation, state, begun, QPrivateSignal());
    };
    events.found = [this](std::uint64_t generation, const KeptCheck &check) {
        emit keptCheckArrived(generation, check, QPrivateSignal());
    };
    // Emitted straight from the writer's thread, unlike the other two reports, which pass through
    // queued connections to this object.
    events.failed = [this](const QString &message) { emit storeFailed(message); };
    writer_ = std::make_unique<CheckWriter>(store, std::move(events));
    openList(QString());
}

// The writer ends first, so that nothing it reports reaches a list being destroyed.
Checklist::~Checklist()
{
    writer_.reset();
}

// Takes the PLC model and the inspector from the check still in state_, so it has to be called
// before that one is replaced. The answer, digest and rhythm come from the run, and the header
// stays empty.
CheckState Checklist::freshState(const QString &listFile) const
{
    CheckState fresh;
    fresh.listFile = listFile;
    fresh.plcModel = state_.plcModel;
    fresh.plcAnswer = plcAnswer_;
    fresh.listDigest = listDigest_;
    fresh.rhythm = rhythm_;
    fresh.inspector = state_.inspector;
    fresh.started = clock_();
    fresh.lastChange = fresh.started;
    fresh.setList(ioList_, fresh.started);
    return fresh;
}

void Checklist::openList(const QString &listFile, const QString &digest)
{
    // Raised before the writer is asked, so that a report still on its way for the former list no
    // longer matches.
    ++generation_;
    pending_.clear();
    searchDue_ = false;
    // A list restored by an undo was not read again: its check keeps the digest it has.
    listFile_ = listFile;
    listDigest_ = digest;
    // The views get an empty check of this list at once and need not wait for the disk.
    replaceState(freshState(listFile));
    if (!writer_)
        return;
    loading_ = true;
    writer_->open(generation_, listFile, state_);
}

void Checklist::checkRead(quint64 generation, CheckState state, bool begun)
{
    if (generation != generation_)
        return;
    loading_ = false;
    // The writer read the file before it reached the records kept during loading, so the state it
    // sent lacks them. They are already queued for the file and must only be applied here, not
    // kept again.
    applyCheckRecords(state, pending_);
    pending_.clear();
    replaceState(std::move(state));
    // loading_ is off by now, so a list that differs from the one read is also written to the
    // journal.
    applyIoList();
    keepRunFacts();
    // Only a check that was begun asks for a search. A kept check that was taken over arrives with
    // begun false, so it does not set off another.
    searchDue_ = begun && !state_.listFile.isEmpty();
    searchKeptChecks();
}

// A check begun for a list that has one elsewhere is never begun silently: that one is
// offered once the list's devices are known.
void Checklist::searchKeptChecks()
{
    // Called both when the check arrives and when the list is set, since either may come last.
    // Clearing searchDue_ below makes it one search for each check begun.
    if (!searchDue_ || loading_ || ioList_.empty() || !writer_)
        return;
    searchDue_ = false;
    writer_->search(generation_, ioList_);
}

void Checklist::continueKeptCheck(const KeptCheck &check)
{
    if (!writer_)
        return;
    // The answer comes back through checkRead() like that of an open, so changes made meanwhile
    // are gathered in pending_ in the same way.
    ++generation_;
    searchDue_ = false;
    pending_.clear();
    loading_ = true;
    writer_->adopt(generation_, check.file);
}

// What the run knows goes with the check in use, whichever it is.
void Checklist::keepRunFacts()
{
    const qint64 now = clock_();
    // A check continued from another place of the list is now this file's.
    if (listFile_ != state_.listFile) {
        // Each fact is compared with the state first, so calling this again with nothing new adds
        // no record.
        state_.listFile = listFile_;
        keep(metaRecord(now, CheckMeta::ListFile, listFile_));
    }
    if (!listDigest_.isEmpty() && listDigest_ != state_.listDigest) {
        state_.listDigest = listDigest_;
        keep(metaRecord(now, CheckMeta::ListDigest, listDigest_));
    }
    // An empty answer means the run has none yet and must not wipe the one the check holds.
    if (!plcAnswer_.isEmpty() && plcAnswer_ != state_.plcAnswer) {
        state_.plcAnswer = plcAnswer_;
        keep(metaRecord(now, CheckMeta::PlcAnswer, plcAnswer_));
    }
    // The record is made from the state's rhythm after noteRhythm() took the run's, and only when
    // that reports a change.
    if (state_.noteRhythm(rhythm_))
        keep(rhythmRecords(now, state_.rhythm));
}

void Checklist::listSaved(const QString &listFile, const QString &digest)
{
    listFile_ = listFile;
    // Set here so that keepRunFacts() finds no difference and does not write the file name a
    // second time; the move carries that record. If a check is still loading, the state that
    // arrives has the old name and keepRunFacts() corrects it then.
    state_.listFile = listFile;
    // The move is queued before the digest is kept below, so the digest goes into the journal
    // under the new name.
    if (writer_)
        writer_->moveTo(listFile, metaRecord(clock_(), CheckMeta::ListFile, listFile), clock_());
    if (!digest.isEmpty())
        listDigest_ = digest;
    keepRunFacts();
}

void Checklist::startNewCheck()
{
    // An open or search still under way answers for the former check and is dropped by this, which
    // is why loading_ can be cleared at once.
    ++generation_;
    loading_ = false;
    searchDue_ = false;
    pending_.clear();
    CheckState fresh = freshState(state_.listFile);
    // A new check of the same machine keeps what it is of; its names are asked afresh.
    fresh.header = state_.header;
    fresh.header.witness.clear();
    fresh.header.approver.clear();
    replaceState(std::move(fresh));
    // The start of the new check also names the old file that is set aside.
    if (writer_)
        writer_->startNew(state_, state_.started);
}

void Checklist::waitWritten()
{
    if (writer_)
        writer_->waitWritten();
}

void Checklist::replaceState(CheckState state)
{
    beginResetModel();
    state_ = std::move(state);
    summary_ = state_.summary();
    // What the detector gathered belongs to the former check and must not raise suspects in this
    // one.
    detector_.clear();
    rebuildShown();
    rebuildSuspectTexts();
    endResetModel();
    // The signals wait for the end of the reset, when rows, summary and suspect texts all belong
    // to the new state.
    emit summaryChanged(summary_);
    emit checkOpened();
    emit suspectsChanged();
}

void Checklist::keep(const QByteArray &record)
{
    // While loading, a record goes both ways: to the writer for the file, and to pending_ because
    // state_ is about to be replaced by the one read.
    if (loading_)
        pending_ += record;
    if (writer_)
        writer_->append(record);
}

void Checklist::setIoList(std::span<const IoListRow> rows)
{
    ioList_ = listedDevices(rows, lastRelay_);
    std::vector<SkippedIoRow> skipped = skippedIoRows(rows, lastRelay_);
    // Compared before the move, as skipped_ holds the former rows only until then.
    const bool skippedChanged = skipped != skipped_;
    skipped_ = std::move(skipped);
    applyIoList();
    searchKeptChecks();
    // The count of the skipped rows shows with the summary.
    if (skippedChanged)
        emit summaryChanged(summary_);
    tellPastLastRelay();
}

void Checklist::tellPastLastRelay()
{
    std::vector<SkippedIoRow> pastLast;
    std::copy_if(skipped_.begin(), skipped_.end(), std::back_inserter(pastLast),
        [](const SkippedIoRow &row) { return row.pastLastRelay; });
    // The same rows are told once, however often the list is set. An empty result is remembered
    // too, so rows that go away and come back are told again.
    if (pastLast == pastLastTold_)
        return;
    pastLastTold_ = std::move(pastLast);
    if (!pastLastTold_.empty())
        emit noticed(pastLastRelayNotice(pastLastTold_, lastRelay_));
}

void Checklist::importList(
    std::span<const IoListRow> rows, std::span<const IoDetails> details, ListImport import)
{
    // The list goes in first, so that the devices of these rows are in the state before their
    // details are set.
    setIoList(rows);
    const qint64 now = clock_();
    import.time = now;
    beginResetModel();
    for (const ListedDevice &device : listedDevices(rows, lastRelay_, details)) {
        const DeviceCheck *known = state_.device(device.relay);
        // The new details replace the old ones, but a recheck asked for earlier stays with its
        // device.
        state_.setDetails(device.relay, device.details, known ? known->recheck : Recheck {});
    }
    state_.applyImport(import);
    summary_ = state_.summary();
    rebuildShown();
    endResetModel();
    keep(importRecord(import));
    // Made after applyImport(), so the record holds the listed devices as the import left them.
    keep(detailsRecord(now, state_.listed()));
    emit summaryChanged(summary_);
}

void Checklist::noteSheetMade(const QString &fingerprint)
{
    const IssuedSheet sheet { clock_(), fingerprint };
    state_.noteSheet(sheet);
    keep(sheetRecord(sheet));
}

void Checklist::noteOutputWrite(const OutputWrite &write)
{
    state_.noteOutputWrite(write);
    keep(outputRecord(write));
}

void Checklist::applyIoList()
{
    const qint64 now = clock_();
    // The sizes are compared first because std::equal reads as many devices from the second range
    // as the first one has. An unchanged list ends here, which spares the views a reset and the
    // journal a record.
    if (state_.listed().size() == ioList_.size()
        && std::equal(ioList_.begin(), ioList_.end(), state_.listed().begin(),
            [](const ListedDevice &a, const DeviceCheck &b) {
                return a.relay == b.relay && a.comment == b.comment;
            }))
        return;
    beginResetModel();
    state_.setList(ioList_, now);
    summary_ = state_.summary();
    rebuildShown();
    endResetModel();
    // While the check is read, its own list is replaced once it is there.
    if (!loading_ && writer_)
        writer_->append(listRecord(now, ioList_));
    emit summaryChanged(summary_);
}

std::vector<RelayNumber> Checklist::relays() const
{
    // Taken from the list itself and not from the rows, so the filter for devices not yet done has
    // no effect on it.
    std::vector<RelayNumber> relays;
    relays.reserve(ioList_.size());
    for (const ListedDevice &device : ioList_)
        relays.push_back(device.relay);
    return relays;
}

void Checklist::noteChanges(std::span<const HistoryEntry> entries)
{
    cycleEdges_.clear();
    for (const HistoryEntry &entry : entries)
        if (entry.change == Change::On || entry.change == Change::Off)
            cycleEdges_.push_back({ entry.time, entry.relay, entry.change == Change::On });
    // A cycle without an edge still moves the detector's time forward; one without entries gives
    // no time and does nothing.
    if (cycleEdges_.empty()) {
        if (!entries.empty())
            noteTime(entries.front().time);
        return;
    }
    const Summary before = summary_;
    // A cycle holds one edge a relay. The state takes the whole cycle first and the views
    // hear of it last: the guide, which follows them, moves on only after the cycle was
    // judged against the device it awaited while the cycle ran.
    cycleListed_.clear();
    cycleChanged_.clear();
    for (const CheckEdge &edge : cycleEdges_) {
        // The result has to be read before noteEdge() changes it. A relay the state does not know
        // yet counts as unchecked.
        const int known = state_.indexOf(edge.relay);
        const CheckResult was
            = known >= 0 ? state_.devices()[std::size_t(known)].result() : CheckResult::Unchecked;
        const int index = state_.noteEdge(edge.time, edge.relay, edge.on);
        if (index < 0)
            continue;
        cycleChanged_.push_back({ std::size_t(index), was });
        // The listed devices stand first in devices(), so an index below their number is a listed
        // one. Edges of other relays can be kept in the state but do not reach the detector.
        if (std::size_t(index) < state_.listed().size())
            cycleListed_.push_back(edge.relay);
    }
    keep(edgesRecord(cycleEdges_.front().time, cycleEdges_));
    // Comes before deviceChanged(): the suspects are judged and told while the rows are still
    // those the views know.
    raise(detector_.noteCycle(cycleEdges_.front().time, cycleListed_));
    for (const auto &[index, was] : cycleChanged_)
        deviceChanged(index, was);
    flushChangedRows();
    if (summary_ != before)
        emit summaryChanged(summary_);
}

void Checklist::noteTime(qint64 now)
{
    raise(detector_.noteTime(now));
}

void Checklist::raise(std::span<const SuspectFinding> findings)
{
    bool raised = false;
    for (const SuspectFinding &finding : findings) {
        // A finding the state does not take up is neither written nor told. The views hear once of
        // all that it took.
        if (!state_.raiseSuspect(finding))
            continue;
        keep(suspectRecord(finding.suspect));
        raised = true;
    }
    if (raised)
        suspectsReplaced();
}

std::vector<DismissalChoice> Checklist::dismissalChoices(std::span<const int> rows) const
{
    // Rows become relays first, since a suspect names relays, and one that touches a chosen relay
    // on either side is offered.
    QSet<RelayNumber> relays;
    for (const int row : rows)
        if (row >= 0 && row < rowCount())
            relays.insert(relayAtRow(row));
    const std::vector<Suspect> &suspects = state_.suspects();
    std::vector<DismissalChoice> choices;
    std::vector<SuspectKind> kinds;
    for (std::size_t index = 0; index < suspects.size(); ++index) {
        const Suspect &suspect = suspects[index];
        if (suspect.dismissed() || !(relays.contains(suspect.relay) || relays.contains(suspect.other)))
            continue;
        choices.push_back({ suspectReason(suspect), { index } });
        if (std::find(kinds.begin(), kinds.end(), suspect.kind) == kinds.end())
            kinds.push_back(suspect.kind);
    }
    // These choices cover every open suspect of the kind in the whole check, not only those of the
    // chosen rows. With three open suspects of one kind and one of them chosen, the list offers
    // that one and then all three together.
    for (const SuspectKind kind : kinds) {
        DismissalChoice all;
        for (std::size_t index = 0; index < suspects.size(); ++index)
            if (suspects[index].kind == kind && !suspects[index].dismissed())
                all.suspects.push_back(index);
        // One alone is offered above.
        if (all.suspects.size() < 2)
            continue;
        all.text = QStringLiteral("「%1」の疑いをすべて (%2 件)")
                       .arg(suspectKindText(kind))
                       .arg(all.suspects.size());
        choices.push_back(std::move(all));
    }
    return choices;
}

int Checklist::dismissSuspects(std::span<const std::size_t> suspects, const QString &note, const QString &who)
{
    const qint64 now = clock_();
    int dismissed = 0;
    for (const std::size_t index : suspects) {
        // The indexes come from an earlier dismissalChoices(), and the suspects may have changed
        // since. One out of range or already dismissed is passed over and not counted.
        if (index >= state_.suspects().size() || state_.suspects()[index].dismissed())
            continue;
        // Changed as a copy and handed back through keepSuspect(), so state_ stays the only place
        // that alters its suspects.
        Suspect suspect = state_.suspects()[index];
        suspect.dismissedBy = who;
        suspect.dismissedAt = now;
        suspect.dismissalNote = note;
        state_.keepSuspect(suspect);
        detector_.forget(suspect);
        keep(suspectRecord(suspect));
        ++dismissed;
    }
    if (dismissed > 0)
        suspectsReplaced();
    return dismissed;
}

// The column's texts follow the suspects; the views and whoever shows them hear of it.
void Checklist::suspectsReplaced()
{
    rebuildSuspectTexts();
    // An empty table has no last row, and the index of row -1 would be invalid.
    if (rowCount() > 0)
        emit dataChanged(index(0, SuspectColumn), index(rowCount() - 1, SuspectColumn));
    emit suspectsChanged();
}

void Checklist::rebuildSuspectTexts()
{
    suspectTexts_.clear();
    for (const Suspect &suspect : state_.suspects()) {
        if (suspect.dismissed())
            continue;
        // The reason shows at both devices of a pair; a negative number means there is no second
        // one. Several reasons at one relay are joined with a slash.
        for (const RelayNumber relay : { suspect.relay, suspect.other }) {
            if (relay < 0)
                continue;
            QString &text = suspectTexts_[relay];
            text += (text.isEmpty() ? QString() : QStringLiteral(" / ")) + suspectReason(suspect);
        }
    }
}

void Checklist::mark(std::span<const int> rows, MarkKind kind, const QString &note, const QString &who)
{
    // Resolved before the first mark is set: with only the open devices shown, a mark can remove
    // its row, and the later row numbers would then point to other devices.
    std::vector<RelayNumber> relays;
    for (const int row : rows)
        if (row >= 0 && row < rowCount())
            relays.push_back(relayAtRow(row));
    markRelays(relays, kind, note, who);
}

void Checklist::markRelays(
    std::span<const RelayNumber> relays, MarkKind kind, const QString &note, const QString &who)
{
    // A mark taken back still says in the journal who took it back and when.
    const DeviceMark mark { kind, kind == MarkKind::None ? QString() : note, who, clock_() };
    const Summary before = summary_;
    for (const RelayNumber relay : relays) {
        const int index = state_.indexOf(relay);
        // A relay can be known to the state without being listed. Such a one has no row and no
        // place in the summary, so it takes no mark here.
        if (index < 0 || std::size_t(index) >= state_.listed().size())
            continue;
        // Read before setMark(), as deviceChanged() needs the old result to take it out of the
        // count.
        const CheckResult was = state_.device(relay)->result();
        deviceChanged(std::size_t(state_.setMark(relay, mark)), was);
        keep(markRecord(relay, mark));
    }
    flushChangedRows();
    if (summary_ != before)
        emit summaryChanged(summary_);
}

void Checklist::setPlcModel(const QString &model)
{
    if (model == state_.plcModel)
        return;
    state_.plcModel = model;
    keep(metaRecord(clock_(), CheckMeta::PlcModel, model));
}

void Checklist::setPlcAnswer(const QString &answer)
{
    // Remembered outside the state, so that a check opened or begun later receives it too.
    plcAnswer_ = answer;
    keepRunFacts();
}

void Checklist::noteInversion(RelayNumber relay)
{
    const qint64 now = clock_();
    state_.noteInversion(now, relay);
    keep(inversionRecord(now, relay));
}

void Checklist::noteLinkLost(qint64 time, const QString &reason)
{
    // The state decides whether this is news; only then does the journal get a record.
    if (state_.noteLinkLost(time, reason))
        keep(linkLostRecord(time, reason));
}

void Checklist::noteLinkBack(qint64 time)
{
    if (state_.noteLinkBack(time))
        keep(linkBackRecord(time));
}

void Checklist::noteRhythm(qint64 period, qint64 surePulse)
{
    rhythm_ = { period, surePulse };
    keepRunFacts();
}

void Checklist::setHeader(const CheckHeader &header)
{
    // The new header is given with the old one, and no records means there is nothing to keep.
    const QByteArray records = headerRecords(clock_(), header, state_.header);
    if (records.isEmpty())
        return;
    state_.header = header;
    // Never moved back, even when the clock was set to an earlier time.
    state_.lastChange = std::max(state_.lastChange, clock_());
    keep(records);
}

void Checklist::setInspector(const QString &name)
{
    if (name == state_.inspector)
        return;
    state_.inspector = name;
    keep(metaRecord(clock_(), CheckMeta::Inspector, name));
}

// A listed device's row follows it: its count moves, and it leaves the view of the devices
// not yet done when it is done. Rows that only change are told together (flushChangedRows),
// since a cycle may change 160 of them.
void Checklist::deviceChanged(std::size_t device, CheckResult before)
{
    if (device >= state_.listed().size())
        return;
    const DeviceCheck &changed = state_.devices()[device];
    // The summary moves for a hidden device as well, since it counts the listed ones and not the
    // rows.
    count(summary_, before, -1);
    count(summary_, changed.result(), +1);
    // The binary search relies on shown_ being ascending. With {0, 2, 5} shown, device 2 is found
    // at row 1 and removed once done; device 4 coming back then finds row 1 in {0, 5} and goes in
    // there.
    const auto place = std::lower_bound(shown_.begin(), shown_.end(), device);
    const int row = int(place - shown_.begin());
    const bool isShown = place != shown_.end() && *place == device;
    if (isShown && shows(changed)) {
        // Grows one range over the changed rows. Rows 3 and 40 give 3 to 40, and the rows between
        // are merely drawn again.
        changedRows_ = { std::min(changedRows_.first, row), std::max(changedRows_.second, row) };
        return;
    }
    if (isShown == shows(changed))
        return;
    // The gathered range uses the row numbers from before the insertion or removal, so it has to
    // be told first.
    flushChangedRows();
    if (isShown) {
        beginRemoveRows({}, row, row);
        shown_.erase(place);
        endRemoveRows();
    } else {
        beginInsertRows({}, row, row);
        shown_.insert(place, device);
        endInsertRows();
    }
}

void Checklist::flushChangedRows()
{
    // Starts at the first ON column because the device and its comment change only with the list,
    // which resets the model.
    if (changedRows_.second >= 0)
        emit dataChanged(
            index(changedRows_.first, FirstOnColumn), index(changedRows_.second, ColumnCount - 1));
    changedRows_ = kNoRows;
}

void Checklist::setUncheckedOnly(bool uncheckedOnly)
{
    if (uncheckedOnly == uncheckedOnly_)
        return;
    beginResetModel();
    // Changed inside the reset, because rebuildShown() filters by it through shows().
    uncheckedOnly_ = uncheckedOnly;
    rebuildShown();
    endResetModel();
}

bool Checklist::shows(const DeviceCheck &device) const
{
    return !uncheckedOnly_ || !device.done();
}

void Checklist::rebuildShown()
{
    shown_.clear();
    const std::span<const DeviceCheck> listed = state_.listed();
    // The position in listed() is also the index in devices(), which deviceChanged() relies on.
    // Going upwards keeps shown_ sorted.
    for (std::size_t device = 0; device < listed.size(); ++device)
        if (shows(listed[device]))
            shown_.push_back(device);
}

// Used by both the table and the CSV, so the two show the same texts. The default is the column
// for the time of the mark.
QString Checklist::field(const DeviceCheck &device, int column) const
{
    switch (column) {
    case DeviceColumn:
        return relayText(device.relay);
    case CommentColumn:
        return device.comment;
    case FirstOnColumn:
        return timeOrEmpty(device.firstOn);
    case FirstOffColumn:
        return timeOrEmpty(device.firstOff);
    case EdgesColumn:
        return QString::number(device.edges);
    case CheckedColumn:
        return resultText(device.result());
    case MarkColumn:
        return markText(device.mark.kind);
    case NoteColumn:
        return device.mark.note;
    case MarkedByColumn:
        return device.mark.who;
    case SuspectColumn:
        return suspectsOf(device.relay);
    case TypeColumn:
        return device.details.type;
    case TerminalColumn:
        return device.details.terminal;
    case DrawingColumn:
        return device.details.drawing;
    case PanelColumn:
        return device.details.panel;
    case RecheckColumn:
        return device.recheck.reason;
    default:
        return timeOrEmpty(device.mark.when);
    }
}

QByteArray Checklist::csv() const
{
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding of the
    // Japanese text.
    QByteArray bytes = QByteArrayLiteral("\xEF\xBB\xBF");
    QStringList header;
    for (int column = 0; column < ColumnCount; ++column)
        header << headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    bytes += csvLine(header);
    // Goes over all listed devices, whether or not the view hides the ones already done.
    for (const DeviceCheck &device : state_.listed()) {
        QStringList fields;
        for (int column = 0; column < ColumnCount; ++column)
            fields << field(device, column);
        bytes += csvLine(fields);
    }
    return bytes;
}

int Checklist::rowCount(const QModelIndex &parent) const
{
    // A table has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(shown_.size());
}

int Checklist::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant Checklist::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DeviceCheck &device = deviceAtRow(index.row());
    if (role == Qt::DisplayRole)
        return field(device, index.column());
    if (role == Qt::TextAlignmentRole && index.column() == EdgesColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant Checklist::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The order has to follow the column numbers field() uses. A section beyond the end gives an
    // empty string.
    static const QStringList titles { QStringLiteral("デバイス"), QStringLiteral("コメント"),
        QStringLiteral("最初のON"), QStringLiteral("最初のOFF"), QStringLiteral("変化回数"),
        QStringLiteral("確認"), QStringLiteral("印"), QStringLiteral("メモ"), QStringLiteral("確認者"),
        QStringLiteral("記入日時"), QStringLiteral("疑い"), QStringLiteral("種別"), QStringLiteral("端子"),
        QStringLiteral("図面"), QStringLiteral("盤"), QStringLiteral("再確認の理由") };
    return titles.value(section);
}

namespace {

std::size_t pastLastRelayCount(std::span<const SkippedIoRow> rows)
{
    return std::size_t(
        std::count_if(rows.begin(), rows.end(), [](const SkippedIoRow &row) { return row.pastLastRelay; }));
}

QString pastLastRelayText(RelayNumber lastRelay)
{
    return QStringLiteral("PLC の最後のリレー %1 より後").arg(relayText(lastRelay));
}

// The rows of one kind under their heading, each cut short, the first kListedSkippedRows.
void listRows(
    QStringList &lines, const QString &heading, std::span<const SkippedIoRow> rows, bool pastLastRelay)
{
    std::size_t listed = 0;
    for (const SkippedIoRow &row : rows) {
        if (row.pastLastRelay != pastLastRelay)
            continue;
        // The heading is written with the first matching row, so a kind without rows leaves no
        // trace.
        if (listed == 0)
            lines << heading;
        // Rows past the bound are still counted, and the closing line gives their number: three
        // more than the bound are told as 3.
        if (++listed > kListedSkippedRows)
            continue;
        // Device and comment are filled in by one call, so a percent sign in the device is not
        // taken for the place of the comment.
        const QString line = QStringLiteral("%1 行目: %2,%3").arg(row.tableRow).arg(row.device, row.comment);
        const QStringView shown = leadingCharacters(line, kSkippedRowCharacters);
        lines << (shown.size() < line.size() ? shown.toString() + u'…' : line);
    }
    if (listed > kListedSkippedRows)
        lines << QStringLiteral("ほか %1 行").arg(listed - kListedSkippedRows);
}

} // namespace

QString skippedRowsText(std::span<const SkippedIoRow> rows, RelayNumber lastRelay)
{
    const std::size_t pastLast = pastLastRelayCount(rows);
    QStringList texts;
    // The rows not past the last relay are those whose device is no relay number. Of 5 rows with 2
    // past it, the text tells 3 and 2; without rows it is empty.
    if (rows.size() > pastLast)
        texts << QStringLiteral("%1 行はリレー番号ではありません").arg(rows.size() - pastLast);
    if (pastLast > 0)
        texts << QStringLiteral("%1 デバイスは %2です").arg(pastLast).arg(pastLastRelayText(lastRelay));
    return texts.join(u'　');
}

QString skippedRowsList(std::span<const SkippedIoRow> rows, RelayNumber lastRelay)
{
    QStringList lines;
    listRows(
        lines, QStringLiteral("デバイスがリレー番号ではないため、チェックリストに入らない行:"), rows, false);
    listRows(lines,
        QStringLiteral("デバイスが %1のため、チェックリストに入らず監視もしない行:")
            .arg(pastLastRelayText(lastRelay)),
        rows, true);
    return lines.join(u'\n');
}

QString pastLastRelayNotice(std::span<const SkippedIoRow> rows, RelayNumber lastRelay)
{
    QStringList devices;
    std::size_t count = 0;
    // Counts each matching row but names only the first ones; the rest is told as a number after
    // them.
    for (const SkippedIoRow &row : rows)
        if (row.pastLastRelay && ++count <= std::size_t(MonitorCycle::kNamedDevices))
            devices << row.device;
    if (count == 0)
        return {};
    QString named = devices.join(QStringLiteral(", "));
    if (count > std::size_t(MonitorCycle::kNamedDevices))
        named += QStringLiteral(" ほか %1 デバイス").arg(count - std::size_t(MonitorCycle::kNamedDevices));
    return QStringLiteral("I/O リストのうち %1 デバイスは監視しません。\n%2です: %3")
        .arg(count)
        .arg(pastLastRelayText(lastRelay), named);
}

} // namespace orvanel
