#pragma once

#include "history/Checklist.h"
#include "history/GuidedCheck.h"
#include "history/HistoryEntry.h"
#include "history/HistoryFile.h"
#include "history/HistoryRecord.h"
#include "history/StateTraces.h"
#include "monitor/MonitorCycle.h"

#include <QObject>
#include <functional>
#include <vector>

namespace orvanel {

// What one cycle added to the record, in relay order.
struct RecordedCycle {
    qint64 time = 0; // milliseconds since the epoch
    CycleStart start = CycleStart::None;
    RelayNumber head = 0;
    std::vector<HistoryEntry> entries;
};

// Where the record and the checks are kept.
struct HistoryFolders {
    QString records;
    QString checks;

    // Their folders in the program's data folder: "history" and "checks".
    static HistoryFolders in(const QString &dataFolder);
};

// The commissioning record: sees every monitor cycle, keeps its changes in memory (the
// record, the checklist, the traces of the timing chart) and appends them to the run's
// file before the cycle ends. The checklist keeps its check on disk from a thread of its own. Whoever else
// wants the changes, such as a remote display, listens to cycleRecorded and reads the checklist's summary.
//
// Threads: the window's; the check's writer has its own.
class HistoryRecorder : public QObject, public CycleObserver {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>; // milliseconds since the epoch

    explicit HistoryRecorder(const HistoryFolders &folders, HistoryFileLimits limits = {}, Clock clock = {},
        QObject *parent = nullptr);

    void cycleCompleted(const CycleChanges &cycle) override;
    // The link failed and the monitor tries it again by itself: a 通信断 row with the reason,
    // now, once a gap; the next completed cycle begins with a 復帰 row. Neither is an edge
    // of any device; the check keeps both as an outage.
    void noteLinkLost(const QString &reason);

    HistoryRecord &record() { return record_; }
    Checklist &checklist() { return checklist_; }
    // The guided check over the checklist: the device awaited next.
    GuidedCheck &guide() { return guide_; }
    const StateTraces &traces() const { return traces_; }
    const HistoryFile &file() const { return file_; }

    // Forgets the record in memory and the chart's past; the checklist and the files on
    // disk stay.
    void clearView();

signals:
    // After every cycle that added to the record or started it afresh.
    void cycleRecorded(const orvanel::RecordedCycle &cycle);
    // How often the relays are read, in milliseconds, when it changed: the period and the
    // shortest pulse sure to be seen.
    void rhythmMeasured(qint64 period, qint64 surePulse);
    // Something the monitor or the checklist tells the user once: listed devices not read
    // (past the PLC's last relay among them), a period the list makes too long. Said within
    // the cycle or the list's change; whoever shows a box queues it.
    void noticed(const QString &notice);
    // The run's file cannot be written; said once a run.
    void fileFailed(const QString &message);
    // A new file was begun (a new run, or the previous file was full).
    void fileChanged(const QString &fileName);

private:
    void takeRhythm(const CycleChanges &cycle);
    void writeToFile();
    void beginCycle(CycleStart start, RelayNumber head);

    Clock clock_;
    HistoryRecord record_;
    Checklist checklist_;
    GuidedCheck guide_;
    StateTraces traces_;
    HistoryFile file_;
    RecordedCycle cycle_;
    std::optional<std::int64_t> period_;
    std::optional<std::int64_t> surePulse_;
    bool linkLost_ = false; // since a 通信断 row, until the 復帰 row
};

} // namespace orvanel

Q_DECLARE_METATYPE(orvanel::RecordedCycle)
