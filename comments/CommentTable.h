#pragma once

#include "comments/CommentHistory.h"
#include "monitor/MonitorCycle.h"
#include "monitor/RelayNumbers.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace orvanel {

// The device-comment table: two columns (device, comment), row 0 the header, rows 1 to
// rowCount() - 1 the table rows. Cell texts outlive the row count: rows beyond it leave
// the view with their texts and come back with them when the table grows. Columns right
// of column 1 never show, so writes to them are dropped.
//
// As a Qt model it shows the table rows only (model row = table row - 1) and the header
// row as the horizontal header.
class CommentTable : public QAbstractTableModel, public CommentLookup {
    Q_OBJECT
public:
    static constexpr int kColumns = 2;
    static constexpr int kInitialRowCount = 5;
    // Loading, generating and pasting fill at most this many table rows, so that no input
    // can exhaust memory or time.
    static constexpr int kMaxTableRows = 1'000'000;

    // Bulk changes tell the view once instead of once per cell.
    // A Reset may change the row count and any cell; the view starts afresh at its end.
    class Reset {
    public:
        explicit Reset(CommentTable &table);
        ~Reset();
        Reset(const Reset &) = delete;
        Reset &operator=(const Reset &) = delete;

    private:
        CommentTable &table_;
    };
    // A CellBatch changes cells only and keeps the view's selection and current cell.
    class CellBatch {
    public:
        explicit CellBatch(CommentTable &table);
        ~CellBatch();
        CellBatch(const CellBatch &) = delete;
        CellBatch &operator=(const CellBatch &) = delete;

    private:
        CommentTable &table_;
    };

    // A user's command on the table (a paste, a load, the generator, a typed cell): what
    // changes while one lives can be undone as one step. Commands may nest; the outermost
    // one makes the step, and one that changes nothing makes none.
    class UndoableEdit {
    public:
        explicit UndoableEdit(CommentTable &table);
        ~UndoableEdit();
        UndoableEdit(const UndoableEdit &) = delete;
        UndoableEdit &operator=(const UndoableEdit &) = delete;

    private:
        CommentTable &table_;
    };

    explicit CommentTable(QObject *parent = nullptr);
    // With an undo history of other bounds than CommentHistory's defaults.
    CommentTable(std::size_t undoBytes, std::size_t undoSteps, QObject *parent = nullptr);

    int rowCount() const { return rowCount_; }
    void setRowCount(int rows); // at least 1
    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString &text);

    // Puts back the cells and the row count as they were before the last command the
    // history still keeps; false when it keeps none. A load that named another comment
    // file gives that name back through fileNameRestored.
    bool undo();
    // While an UndoableEdit lives: the command replaces the remembered comment file's
    // name, which was this.
    void noteFileNameBefore(const QString &fileName) { history_.recordFileName(fileName); }
    const CommentHistory &undoHistory() const { return history_; }

    // Device texts name relays as an I/O list's do (relayOfDeviceText: "0500", "R501",
    // "X10F"), up to this one: the PLC model's last relay, by default the last any model has.
    void setLastRelay(RelayNumber lastRelay);

    // The comment of the first table row whose device text names the relay that devStr
    // names; empty when none. A text that names no relay (a header row, a note, a blank)
    // neither finds nor is found.
    QString commentOf(const QString &devStr) const override;

    // Qt model interface.
    int rowCount(const QModelIndex &parent) const override;
    int columnCount(const QModelIndex &parent) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // An undone load had replaced the remembered comment file's name; this was the name
    // before it.
    void fileNameRestored(const QString &fileName);

private:
    enum class Bulk { None, Reset, Cells };

    void invalidateIndex() { indexValid_ = false; }
    void buildIndex() const;
    void cellChanged(int column, int row);
    void endCellBatch();
    void restore(const CommentHistory::Step &step);

    int rowCount_ = kInitialRowCount;
    Bulk bulk_ = Bulk::None;
    // Table rows and columns changed during a CellBatch; empty while top > bottom.
    int changedTop_ = 0;
    int changedBottom_ = -1;
    int changedLeft_ = 0;
    int changedRight_ = -1;
    std::vector<std::array<QString, kColumns>> cells_;
    CommentHistory history_;
    RelayNumber lastRelay_ = kLastRelayOfAnyModel;
    // First table row of each relay; rebuilt on the first lookup after an edit.
    mutable QHash<RelayNumber, int> firstRowOfRelay_;
    mutable bool indexValid_ = false;
};

} // namespace orvanel
