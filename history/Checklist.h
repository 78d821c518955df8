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

    // The entries are the relays that have a comment as the comment table's lookup finds
    // it: the first row of each device number, when its comment is not empty. Progress
    // seen so far is kept, also for relays that were not on the list.
    void setIoList(std::span<const IoListRow> rows);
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
    QHash<RelayNumber, int> itemOfRelay_;
    QHash<RelayNumber, RelayProgress> progress_;
    // Items in view, in list order.
    std::vector<int> shown_;
    bool uncheckedOnly_ = false;
    int checkedCount_ = 0;
};

// "確認済み 37 / 120".
QString checklistSummaryText(Checklist::Summary summary);

} // namespace orvanel
