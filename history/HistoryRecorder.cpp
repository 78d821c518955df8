/*
 * Passes each monitor cycle to the file, the record, the checklist and the traces, in that order,
 * and then to the listeners of cycleRecorded. cycle_ is the buffer they share: beginCycle stamps
 * and empties it, the rows are filled in, and then each part reads the same rows with the same
 * time. A link failure takes a similar path from noteLinkLost, without the traces, and leaves a
 * flag that makes the next completed cycle add the row that ends the gap.
 */
#include "history/HistoryRecorder.h"

#include "history/HistoryCsv.h"

#include <QDateTime>
#include <utility>

namespace orvanel {

HistoryFolders HistoryFolders::in(const QString &dataFolder)
{
    return { dataFolder + QStringLiteral("/history"), dataFolder + QStringLiteral("/checks") };
}

// Members are initialised in the order the class declares them. clock_ must stay ahead of
// checklist_, which is given it, and checklist_ ahead of guide_.
HistoryRecorder::HistoryRecorder(
    const HistoryFolders &folders, HistoryFileLimits limits, Clock clock, QObject *parent)
    : QObject(parent)
    , clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
    , checklist_(CheckStore(folders.checks), clock_)
    , guide_(checklist_)
    , file_(folders.records, limits)
{
    // A wrong device is judged by the device the guide awaits.
    connect(&guide_, &GuidedCheck::stepChanged, this, [this] { checklist_.setAwaited(guide_.awaited()); });
    connect(&checklist_, &Checklist::noticed, this, &HistoryRecorder::noticed);
}

void HistoryRecorder::cycleCompleted(const CycleChanges &cycle)
{
    takeRhythm(cycle);
    for (const QString &notice : cycle.notices)
        emit noticed(notice);
    // A lost link makes even a cycle without changes count, since it has to carry the LinkBack
    // row.
    const bool recorded = cycle.start != CycleStart::None || !cycle.changes.empty() || linkLost_;
    if (!recorded) {
        // A wrong device is found when the awaited one stayed still for 2 s.
        checklist_.noteTime(clock_());
        // If only the list's begins or ends are set, the cycle goes on with no entries and reaches
        // just the traces.
        if (cycle.list.begins.empty() && cycle.list.ends.empty())
            return;
    }
    beginCycle(cycle.start, cycle.head);
    // Reads and clears the flag in one step, so a gap gets one LinkBack row, ahead of the cycle's
    // relay changes.
    if (std::exchange(linkLost_, false)) {
        cycle_.entries.push_back({ cycle_.time, 0, Change::LinkBack, {} });
        checklist_.noteLinkBack(cycle_.time);
    }
    for (const RelayChange &change : cycle.changes) {
        // An initial state is recorded as StartOn whatever its edge says.
        const Change kind = change.initial ? Change::StartOn
            : change.edge == Edge::On      ? Change::On
                                           : Change::Off;
        cycle_.entries.push_back({ cycle_.time, change.relay, kind, change.comment });
    }
    if (recorded) {
        writeToFile();
        record_.append(cycle_.entries);
        checklist_.noteChanges(cycle_.entries);
    }
    traces_.noteCycle(cycle_.time, cycle_.start, cycle_.head, cycle_.entries, cycle.list);
    if (recorded)
        emit cycleRecorded(cycle_);
}

void HistoryRecorder::noteLinkLost(const QString &reason)
{
    if (linkLost_)
        return;
    linkLost_ = true;
    // Start None keeps writeToFile from beginning a new run; the head stays that of the last
    // cycle.
    beginCycle(CycleStart::None, cycle_.head);
    cycle_.entries.push_back({ cycle_.time, 0, Change::LinkLost, reason });
    checklist_.noteLinkLost(cycle_.time, reason);
    writeToFile();
    record_.append(cycle_.entries);
    emit cycleRecorded(cycle_);
}

void HistoryRecorder::beginCycle(CycleStart start, RelayNumber head)
{
    cycle_.time = clock_();
    cycle_.start = start;
    cycle_.head = head;
    cycle_.entries.clear();
}

void HistoryRecorder::takeRhythm(const CycleChanges &cycle)
{
    // Goes on only when both values are known and at least one differs from the last report.
    if (!cycle.period || !cycle.surePulse || (cycle.period == period_ && cycle.surePulse == surePulse_))
        return;
    period_ = cycle.period;
    surePulse_ = cycle.surePulse;
    checklist_.noteRhythm(*period_, *surePulse_);
    emit rhythmMeasured(*period_, *surePulse_);
}

void HistoryRecorder::writeToFile()
{
    // Comparing names catches a new run as well as a switch to a new file inside append. A failure
    // that closes an open file changes the name to empty, so fileChanged then comes before
    // fileFailed.
    const QString before = file_.fileName();
    std::optional<QString> failure;
    if (cycle_.start == CycleStart::Opened)
        failure = file_.startRun(cycle_.time);
    if (!failure && file_.writing())
        failure = file_.append(historyCsvLines(cycle_.entries), cycle_.time);
    if (file_.fileName() != before)
        emit fileChanged(file_.fileName());
    if (failure)
        emit fileFailed(*failure);
}

// linkLost_ is left alone, so a gap that is open now still gets its LinkBack row.
void HistoryRecorder::clearView()
{
    record_.clear();
    traces_.clear(clock_());
}

} // namespace orvanel
