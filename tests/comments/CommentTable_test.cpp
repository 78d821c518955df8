#include "comments/CommentTable.h"

#include <QTableView>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// Counts what the table tells its views.
struct ModelSignals {
    explicit ModelSignals(CommentTable &table)
    {
        QObject::connect(&table, &QAbstractItemModel::dataChanged,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                changes << QRect(
                    QPoint(topLeft.column(), topLeft.row()), QPoint(bottomRight.column(), bottomRight.row()));
            });
        QObject::connect(&table, &QAbstractItemModel::modelReset, [this] { ++resets; });
        QObject::connect(&table, &QAbstractItemModel::rowsInserted, [this] { ++structural; });
        QObject::connect(&table, &QAbstractItemModel::rowsRemoved, [this] { ++structural; });
    }

    QList<QRect> changes; // in view rows (table row - 1)
    int resets = 0;
    int structural = 0;
};

TEST(CommentTableBulk, AResetTellsTheViewOnceAndTheLookupSeesTheNewRows)
{
    CommentTable table;
    QTableView view;
    view.setModel(&table);
    table.setCell(0, 1, QStringLiteral("0500"));
    table.setCell(1, 1, QStringLiteral("old"));
    ASSERT_EQ(table.GetDeviceComment(QStringLiteral("500")), "old");
    ModelSignals seen(table);
    {
        const CommentTable::Reset reset(table);
        table.setRowCount(1001);
        for (int row = 1; row <= 1000; ++row)
            table.setCell(0, row, QString::number(row + 1000));
        table.setCell(1, 1000, QStringLiteral("new"));
    }
    EXPECT_EQ(seen.resets, 1);
    EXPECT_EQ(seen.structural, 0);
    EXPECT_TRUE(seen.changes.isEmpty());
    EXPECT_EQ(view.model()->rowCount(), 1000);
    EXPECT_EQ(table.GetDeviceComment(QStringLiteral("500")), "");
    EXPECT_EQ(table.GetDeviceComment(QStringLiteral("2000")), "new");
}

TEST(CommentTableBulk, ACellBatchReportsOneRectangleWithinTheView)
{
    CommentTable table;
    table.setRowCount(10);
    table.setCell(0, 3, QStringLiteral("0500"));
    table.setCell(1, 3, QStringLiteral("motor"));
    ASSERT_EQ(table.GetDeviceComment(QStringLiteral("500")), "motor");
    ModelSignals seen(table);
    {
        const CommentTable::CellBatch batch(table);
        table.setCell(1, 2, QStringLiteral("x"));
        table.setCell(0, 5, QStringLiteral("0600"));
        table.setCell(0, 3, QString());
        table.setCell(0, 40, QStringLiteral("out of view"));
    }
    ASSERT_EQ(seen.changes.size(), 1);
    EXPECT_EQ(seen.changes.front(), QRect(QPoint(0, 1), QPoint(1, 8))); // table rows 2 to 9
    EXPECT_EQ(table.GetDeviceComment(QStringLiteral("500")), "");
    EXPECT_EQ(table.cell(0, 40), "out of view");

    {
        const CommentTable::CellBatch unchanged(table);
        table.setCell(1, 2, QStringLiteral("x"));
    }
    EXPECT_EQ(seen.changes.size(), 1);
    table.setCell(1, 4, QStringLiteral("single"));
    EXPECT_EQ(seen.changes.size(), 2);
}

} // namespace
} // namespace orvanel
