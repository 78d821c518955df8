#pragma once

#include "history/CheckState.h"
#include "history/CheckStore.h"
#include "history/HistoryEntry.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace orvanel {

class CheckWriter;

// A dismissal offered: its text, and the suspects it dismisses (indexes into the check's).
struct DismissalChoice {
    QString text;
    std::vector<std::size_t> suspects;
};

// The check of the machine's I/O list, as a Qt model of the listed devices: device,
// comment, first ON, first OFF, edges, result, the engineer's mark (mark, note, who,
// when), the wiring suspects that stand against the device (SuspicionFinder), the columns
// an imported list gives (type, terminal, drawing, panel) and why a revised list set the
// device back to 要再確認. A device is 済 once an ON edge and an OFF edge of it were seen,
// unless marked NG; starting states are not edges and count for nothing.
//
// The check belongs to the comment file the table was loaded from or saved to, and lasts:
// with a store, every change goes to a CheckWriter, which keeps it on disk away from the
// window's thread, and opening the same file again brings the check back. While a check is
// being read the list shows without progress, and what happens meanwhile is applied on top
// once it is read.
class Checklist : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        DeviceColumn,
        CommentColumn,
        FirstOnColumn,
        FirstOffColumn,
        EdgesColumn,
        CheckedColumn,
        MarkColumn,
        NoteColumn,
        MarkedByColumn,
        MarkedAtColumn,
        SuspectColumn,
        TypeColumn,
        TerminalColumn,
        DrawingColumn,
        PanelColumn,
        RecheckColumn,
        ColumnCount
    };
    using Summary = CheckSummary;
    using Clock = std::function<qint64()>; // milliseconds since the epoch

    // A check in memory only.
    explicit Checklist(Clock clock = {}, QObject *parent = nullptr);
    // A check kept in the store, beginning with the check of the table never saved.
    Checklist(const CheckStore &store, Clock clock, QObject *parent = nullptr);
    ~Checklist() override;

    // The table now holds the comment file (empty: a table never saved): its check follows.
    // The digest is the SHA-256 of the bytes read, in hex; empty when they were not read now.
    // A file without a check of its own whose devices are those of a kept check of another
    // file (a copy of the list elsewhere) has that check offered (keptCheckFound) once the
    // list is known.
    void openList(const QString &listFile, const QString &digest = {});
    // The table was saved to the comment file (the SHA-256 of the bytes written): the check
    // goes with it.
    void listSaved(const QString &listFile, const QString &digest = {});
    // The kept check offered becomes the check of the list, with what the check begun for it
    // kept meanwhile.
    void continueKeptCheck(const KeptCheck &check);
    // Sets the check aside (it stays on disk) and begins a fresh one for the same list.
    void startNewCheck();
    bool loading() const { return loading_; }
    const CheckState &state() const { return state_; }
    // Blocks until every change so far is with the system (not necessarily on the disk).
    void waitWritten();

    // The rows are the comment table's in order, rows[i] being its row i + 1. The entries
    // are the relays that have a comment as the table's lookup finds it: the first row of
    // each relay, when its comment is not empty. A row with text whose device names no
    // relay is skipped and kept in skippedRows(); the devices past the PLC's last relay are
    // named in noticed() when they first are, or are others. Progress seen so far is kept,
    // also for relays that were not on the list.
    void setIoList(std::span<const IoListRow> rows);
    std::span<const SkippedIoRow> skippedRows() const { return skipped_; }
    // Devices name relays up to the PLC model's last one, from the next setIoList on.
    void setLastRelay(RelayNumber lastRelay) { lastRelay_ = lastRelay; }
    RelayNumber lastRelay() const { return lastRelay_; }
    // Takes an imported I/O list, the rows being what the comment table now holds (as
    // setIoList) and details[i] the details of rows[i]: the devices get the details, the
    // import is kept with its changes (listChanges against the list before, which the
    // caller showed), and the devices those changes concern go back to 要再確認. Every other
    // device keeps its progress and mark.
    void importList(std::span<const IoListRow> rows, std::span<const IoDetails> details, ListImport import);
    // A sign-off sheet of the data of that fingerprint was made.
    void noteSheetMade(const QString &fingerprint);
    // An output was written from a phone, or told again with more feedback.
    void noteOutputWrite(const OutputWrite &write);
    void noteChanges(std::span<const HistoryEntry> entries);
    // Marks the devices shown in the rows; MarkKind::None takes the marks back.
    void mark(std::span<const int> rows, MarkKind kind, const QString &note, const QString &who);
    // Marks the listed devices among the relays, shown or not.
    void markRelays(
        std::span<const RelayNumber> relays, MarkKind kind, const QString &note, const QString &who);
    // The device the guided check waits for, which wrong-device suspects are judged by.
    void setAwaited(std::optional<RelayNumber> awaited) { detector_.setAwaited(awaited); }
    // A cycle that changed nothing, at time now: a wrong device's 2 s may run out.
    void noteTime(qint64 now);
    // What can be dismissed for the devices shown in the rows: each suspect standing
    // against one of them (it changed, was awaited or is one of the pair), then, for each
    // kind among those, every standing suspect of that kind in the check.
    std::vector<DismissalChoice> dismissalChoices(std::span<const int> rows) const;
    // Dismisses the standing suspects among the indexes into state().suspects(), saying why,
    // who and when; how many stood.
    int dismissSuspects(std::span<const std::size_t> suspects, const QString &note, const QString &who);
    // The reasons of the suspects standing against the device, " / " between; empty for none.
    QString suspectsOf(RelayNumber relay) const { return suspectTexts_.value(relay); }
    void setPlcModel(const QString &model);
    // The model the PLC answered to "?K", as the sheet prints it; kept with every check opened.
    void setPlcAnswer(const QString &answer);
    // The PC's 反転 wrote the relay: its next edge is the inversion's.
    void noteInversion(RelayNumber relay);
    // The link was lost while the monitor retries by itself, and is back.
    void noteLinkLost(qint64 time, const QString &reason);
    void noteLinkBack(qint64 time);
    // How often the relays are read now, in milliseconds; the check keeps its slowest.
    void noteRhythm(qint64 period, qint64 surePulse);
    void setInspector(const QString &name);
    void setHeader(const CheckHeader &header);

    Summary summary() const { return summary_; }
    // The relays of the entries, in list order.
    std::vector<RelayNumber> relays() const;

    // Shows only the entries not yet done (済 or 対象外).
    void setUncheckedOnly(bool uncheckedOnly);
    bool uncheckedOnly() const { return uncheckedOnly_; }
    const DeviceCheck &deviceAtRow(int row) const { return state_.devices()[shown_[std::size_t(row)]]; }
    RelayNumber relayAtRow(int row) const { return deviceAtRow(row).relay; }
    const QString &commentAtRow(int row) const { return deviceAtRow(row).comment; }

    // Every entry, shown or not, as CSV with a header line: the commissioning report.
    QByteArray csv() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void summaryChanged(orvanel::CheckSummary summary);
    // The list's devices past the PLC's last relay, which nothing watches: said once, within
    // setIoList, for whoever shows a box to queue.
    void noticed(const QString &notice);
    // A suspect was raised or dismissed, or another check took the place of the one shown.
    void suspectsChanged();
    // Another check took the place of the one shown: read from disk or begun afresh.
    void checkOpened();
    // The check cannot be kept on disk; said once until the next comment file (from the
    // writer's thread: connect across threads).
    void storeFailed(const QString &message);
    // A kept check of another comment file has the devices of the list just opened, which
    // has no check of its own: whoever shows the check asks whether to continue it.
    void keptCheckFound(const orvanel::KeptCheck &check);
    // The writer read the check of an open.
    void checkArrived(quint64 generation, const orvanel::CheckState &state, bool begun, QPrivateSignal);
    void keptCheckArrived(quint64 generation, const orvanel::KeptCheck &check, QPrivateSignal);

private:
    CheckState freshState(const QString &listFile) const;
    void replaceState(CheckState state);
    void checkRead(quint64 generation, CheckState state, bool begun);
    void keepRunFacts();
    void searchKeptChecks();
    void keep(const QByteArray &record);
    void applyIoList();
    void tellPastLastRelay();
    void deviceChanged(std::size_t device, CheckResult before);
    void flushChangedRows();
    void raise(std::span<const SuspectFinding> findings);
    void suspectsReplaced();
    void rebuildSuspectTexts();
    void rebuildShown();
    bool shows(const DeviceCheck &device) const;
    QString field(const DeviceCheck &device, int column) const;

    Clock clock_;
    CheckState state_;
    std::vector<ListedDevice> ioList_;
    Summary summary_;
    // Devices in view (indexes into the state's devices), in list order.
    std::vector<std::size_t> shown_;
    std::vector<SkippedIoRow> skipped_;
    RelayNumber lastRelay_ = kLastRelayOfAnyModel;
    std::vector<SkippedIoRow> pastLastTold_; // the rows past the last relay last named
    bool uncheckedOnly_ = false;
    bool loading_ = false;
    // The list just opened began a check: a kept one of its devices is looked for once it is known.
    bool searchDue_ = false;
    std::uint64_t generation_ = 0;
    // What the run knows, kept with whichever check is in use: the comment file, its digest
    // as read, the PLC's answer and how often the relays are read.
    QString listFile_;
    QString listDigest_;
    QString plcAnswer_;
    ReadRhythmKept rhythm_;
    // What changed while the check was being read, to apply once it is.
    QByteArray pending_;
    std::vector<CheckEdge> cycleEdges_;
    std::vector<RelayNumber> cycleListed_;
    // The devices the cycle changed and their results before it.
    std::vector<std::pair<std::size_t, CheckResult>> cycleChanged_;
    SuspicionFinder detector_;
    QHash<RelayNumber, QString> suspectTexts_;
    // The first and last row changed and not yet told to the views.
    static constexpr std::pair<int, int> kNoRows { std::numeric_limits<int>::max(), -1 };
    std::pair<int, int> changedRows_ = kNoRows;
    std::unique_ptr<CheckWriter> writer_;
};

// "3 行はリレー番号ではありません　2 デバイスは PLC の最後のリレー 59915 より後です"; empty
// for none.
QString skippedRowsText(std::span<const SkippedIoRow> rows, RelayNumber lastRelay);
// The skipped rows as the table has them, one a line ("12 行目: DM100,タイマー") of at
// most kSkippedRowCharacters, the first kListedSkippedRows of each kind and how many more
// there are: a text that a box shows whole.
inline constexpr std::size_t kListedSkippedRows = 15;
inline constexpr qsizetype kSkippedRowCharacters = 50;
QString skippedRowsList(std::span<const SkippedIoRow> rows, RelayNumber lastRelay);
// What the user is told of the rows past the PLC's last relay: how many, and the first
// MonitorCycle::kNamedDevices of them as written; empty for none.
QString pastLastRelayNotice(std::span<const SkippedIoRow> rows, RelayNumber lastRelay);

} // namespace orvanel
