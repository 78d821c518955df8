#pragma once

#include "history/HistoryEntry.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <span>
#include <vector>

namespace orvanel {

// A row of the comment table as the window hands it over.
struct IoListRow {
    QString device;
    QString comment;
};

// A row of the I/O list whose device text names no relay (relayOfDeviceText): a header,
// a note, a data device. It is no I/O to check.
struct SkippedIoRow {
    int tableRow; // the comment table's row, the first being 1
    QString device;
    QString comment;
};

// How far one relay is checked during this program run.
struct RelayProgress {
    qint64 firstOn = -1; // time of its first ON edge; -1 before it
    qint64 firstOff = -1;
    int edges = 0;
    bool checked() const { return firstOn >= 0 && firstOff >= 0; }
};

// The machine's I/O list with how far each entry is checked: an entry is checked once an
// ON edge and an OFF edge of it were seen. Starting states are not edges and count for
// nothing. As a Qt model: device, comment, first ON, first OFF, edges, checked.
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
        ColumnCount
    };
    struct Summary {
        int checked = 0;
        int total = 0;
        bool operator==(const Summary &) const = default;
    };

    explicit Checklist(QObject *parent = nullptr);

    // The rows are the comment table's in order, rows[i] being its row i + 1. The entries
    // are the relays that have a comment as the table's lookup finds it: the first row of
    // each relay, when its comment is not empty. A row with text whose device names no
    // relay is skipped and kept in skippedRows(). Progress seen so far is kept, also for
    // relays that were not on the list.
    void setIoList(std::span<const IoListRow> rows);
    std::span<const SkippedIoRow> skippedRows() const { return skipped_; }
    void noteChanges(std::span<const HistoryEntry> entries);

    Summary summary() const { return { checkedCount_, int(items_.size()) }; }
    // The relays of the entries, in list order.
    std::vector<RelayNumber> relays() const;
    const RelayProgress *progress(RelayNumber relay) const;

    // Shows only the entries not yet checked.
    void setUncheckedOnly(bool uncheckedOnly);
    bool uncheckedOnly() const { return uncheckedOnly_; }
    RelayNumber relayAtRow(int row) const { return items_[shown_[std::size_t(row)]].relay; }
    const QString &commentAtRow(int row) const { return items_[shown_[std::size_t(row)]].comment; }

    // Every entry, shown or not, as CSV with a header line: the commissioning report.
    QByteArray csv() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void summaryChanged(orvanel::Checklist::Summary summary);

private:
    struct Item {
        RelayNumber relay;
        QString comment;
    };

    bool checked(const Item &item) const;
    QString field(const Item &item, int column) const;
    void rebuildShown();
    void itemChanged(int item, bool becameChecked);

    std::vector<Item> items_;
    std::vector<SkippedIoRow> skipped_;
    QHash<RelayNumber, int> itemOfRelay_;
    QHash<RelayNumber, RelayProgress> progress_;
    // Items in view, in list order.
    std::vector<int> shown_;
    bool uncheckedOnly_ = false;
    int checkedCount_ = 0;
};

// "確認済み 37 / 120".
QString checklistSummaryText(Checklist::Summary summary);

// "3 行はリレー番号ではありません"; empty for none.
QString skippedRowsText(std::size_t count);
// The skipped rows as the table has them, one a line ("12 行目: DM100,タイマー") of at
// most kSkippedRowCharacters, the first kListedSkippedRows of them and how many more
// there are: a text that a box shows whole.
inline constexpr std::size_t kListedSkippedRows = 15;
inline constexpr qsizetype kSkippedRowCharacters = 50;
QString skippedRowsList(std::span<const SkippedIoRow> rows);

} // namespace orvanel
