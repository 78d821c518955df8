#pragma once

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
class CommentTable : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 2;
    static constexpr int kInitialRowCount = 5;

    explicit CommentTable(QObject *parent = nullptr);

    int rowCount() const { return rowCount_; }
    void setRowCount(int rows); // at least 1
    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString &text);

    // The comment of the first table row whose device text has the integer value of
    // devStr; empty when none. Empty device cells never match.
    QString GetDeviceComment(const QString &devStr) const;

    // Qt model interface.
    int rowCount(const QModelIndex &parent) const override;
    int columnCount(const QModelIndex &parent) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void invalidateIndex() { indexValid_ = false; }
    void buildIndex() const;

    int rowCount_ = kInitialRowCount;
    std::vector<std::array<QString, kColumns>> cells_;
    // First table row for each device value; rebuilt on the first lookup after an edit.
    mutable QHash<std::int32_t, int> firstRowOfDevice_;
    mutable bool indexValid_ = false;
};

} // namespace orvanel
