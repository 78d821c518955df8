/*
 * Drives the two import dialogs, the column mapping and the revision list, through their real
 * widgets. Both calls under test block while their dialog is open, so the steps are queued with
 * whenOpen beforehand and run from inside the dialog's event loop; the call then returns what the
 * last click or reject decided. Widgets are found by object name, so those names are part of what
 * the tests hold fixed.
 */
#include "ui/ImportDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// Runs the steps on the dialog once it is open, as a user would.
void whenOpen(const std::function<void(QDialog &)> &steps)
{
    // A zero timer fires only when an event loop runs, here the one the dialog opens, so whenOpen
    // has to come before the blocking call. The steps are captured by copy because the timer fires
    // after this function has returned.
    QTimer::singleShot(0, [steps] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Leaves only the lambda: without a modal dialog the steps are skipped and the test itself
        // goes on.
        ASSERT_NE(dialog, nullptr);
        steps(*dialog);
    });
}

ListWorkbook twoSheets()
{
    // Each row carries its own row number beside its cells. The IO sheet starts at row 2, so its
    // heading is index 0 in the mapping but reads "2 行目" in the dialog.
    ListWorkbook book;
    book.sheets.push_back({ "表紙", { { 1, { "I/Oリスト" } } } });
    book.sheets.push_back({ "IO",
        { { 2, { "アドレス", "名称", "備考" } }, { 3, { "X10F", "原点", "=1+1" } },
            { 4, { "0501", "非常停止" } } } });
    return book;
}

TEST(MappingDialog, ShowsTheMappingProposedAndTakesTheUsersChange)
{
    ImportDialogs dialogs(nullptr);
    whenOpen([](QDialog &dialog) {
        auto *comment = dialog.findChild<QComboBox *>(QStringLiteral("columnList1"));
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("importButton"));
        EXPECT_EQ(dialog.findChild<QComboBox *>(QStringLiteral("sheetList"))->currentText(), "IO");
        EXPECT_EQ(dialog.findChild<QComboBox *>(QStringLiteral("headingRowList"))->currentText(),
            "2 行目: アドレス, 名称, 備考");
        EXPECT_EQ(comment->currentText(), "B: 名称");
        auto *preview = dialog.findChild<QTableWidget *>(QStringLiteral("preview"));
        ASSERT_EQ(preview->rowCount(), 2);
        EXPECT_EQ(preview->item(0, 0)->text(), "X10F");
        comment->setCurrentIndex(0); // （なし）: no list without comments
        EXPECT_FALSE(ok->isEnabled());
        // Entry 0 stands for no column, so column c sits at entry c + 1: entry 3 is column 2, the
        // value expected in the mapping returned below.
        comment->setCurrentIndex(3); // C: 備考
        EXPECT_EQ(preview->item(0, 1)->text(), "=1+1") << "shown as text";
        ok->click();
    });
    // Sheet index 1, heading row index 0, then one column per field, with -1 for a field that has
    // none.
    const std::optional<ListMapping> chosen
        = dialogs.chooseMapping(QStringLiteral("io.xlsx"), twoSheets(), { 1, 0, { 0, 1, -1, -1, -1, -1 } });
    EXPECT_EQ(chosen, (ListMapping { 1, 0, { 0, 2, -1, -1, -1, -1 } }));

    whenOpen([](QDialog &dialog) { dialog.reject(); });
    EXPECT_EQ(
        dialogs.chooseMapping(QStringLiteral("io.xlsx"), twoSheets(), { 1, 0, { 0, 1, -1, -1, -1, -1 } }),
        std::nullopt);
}

TEST(RevisionDialog, ListsEachChangeAndMarksTheDevicesToCheckAgain)
{
    ImportDialogs dialogs(nullptr);
    const std::vector<ListChange> changes { { ListChangeKind::TerminalChanged, 501, -1, "X1-4", "X1-5" },
        { ListChangeKind::Removed, 507, -1, "旧ポンプ", "" } };
    // Only 501 is to be checked again, so row 0 gets the ○ and the row of the removed 507 stays
    // blank.
    const std::vector<RelayNumber> rechecked { 501 };
    whenOpen([](QDialog &dialog) {
        auto *view = dialog.findChild<QTableWidget *>(QStringLiteral("changes"));
        ASSERT_EQ(view->rowCount(), 2);
        EXPECT_EQ(view->item(0, 2)->text(), "○");
        EXPECT_EQ(view->item(0, 3)->text(), "端子 X1-4 → X1-5");
        EXPECT_EQ(view->item(1, 2)->text(), "");
        dialog.findChild<QPushButton *>(QStringLiteral("applyButton"))->click();
    });
    EXPECT_TRUE(dialogs.confirmRevision(QStringLiteral("io-rev2.xlsx"), changes, rechecked));
    whenOpen([](QDialog &dialog) { dialog.reject(); });
    EXPECT_FALSE(dialogs.confirmRevision(QStringLiteral("io-rev2.xlsx"), changes, rechecked));
}

} // namespace
} // namespace orvanel
