/*
 * Runs whole imports of I/O list files, from the file to the comment table and the checklist. A
 * scripted Questions object answers the mapping and revision questions and keeps what it was
 * asked, while RecordingDialogs collects the message boxes. The importer works on the fixture's
 * own table and checklist, so a test runs import, which waits for the finished signal, and then
 * looks at those objects.
 */
#include "comments/CommentTable.h"
#include "history/Checklist.h"
#include "history/ListChangePrinter.h"
#include "support/Printers.h"
#include "support/RecordingDialogs.h"
#include "support/TempFiles.h"
#include "ui/ListImporter.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

QString fixture(const char *name)
{
    // ORVANEL_SPREADSHEET_DATA has to expand to a string literal, as it is joined to "/" at
    // compile time.
    return QStringLiteral(ORVANEL_SPREADSHEET_DATA "/") + QString::fromUtf8(name);
}

// Answers the import's questions as a test says: the mapping proposed, or one it changes.
class Questions : public ListImportDialogs {
public:
    std::optional<ListMapping> chooseMapping(
        const QString &, const ListWorkbook &, const ListMapping &proposed) override
    {
        // Recorded before the answer is decided, so a mapping that is then refused counts as a
        // proposal too.
        proposals.push_back(proposed);
        if (!takeMapping)
            return std::nullopt;
        // The change works on a copy, which leaves the recorded proposal as the importer made it.
        ListMapping chosen = proposed;
        if (change)
            change(chosen);
        return chosen;
    }
    bool confirmRevision(
        const QString &, std::span<const ListChange> changes, std::span<const RelayNumber> rechecked) override
    {
        // A span does not own its elements, so they are copied for the checks that run after the
        // import is over.
        shownChanges.assign(changes.begin(), changes.end());
        shownRechecks.assign(rechecked.begin(), rechecked.end());
        return apply;
    }

    bool takeMapping = true;
    // Stays in force for later imports until a test clears it; when empty, the proposal is
    // accepted as it is.
    std::function<void(ListMapping &)> change;
    bool apply = true;
    std::vector<ListMapping> proposals;
    std::vector<ListChange> shownChanges;
    std::vector<RelayNumber> shownRechecks;
};

class ListImporterTest : public test::FileTest {
protected:
    void import(const QString &fileName)
    {
        // wait counts only signals that arrive while it runs, so this relies on finished coming
        // through the event loop after start has returned.
        QSignalSpy finished(&importer, &ListImporter::finished);
        importer.start(fileName);
        ASSERT_TRUE(finished.wait(10000));
    }

    QStringList tableRows() const
    {
        QStringList rows;
        // Row 0 holds the headings and is left out. An empty row still gives ",", so the list also
        // shows how many rows the table has. The table's cell takes the column first, then the
        // row.
        for (int row = 1; row < table.rowCount(); ++row)
            rows << table.cell(0, row) + u',' + table.cell(1, row);
        return rows;
    }

    CommentTable table;
    Checklist checklist { [] { return qint64(1'800'000'000'000); } };
    test::RecordingDialogs dialogs;
    Questions questions;
    // Declared last because it is built from the four members above and has to be destroyed before
    // them.
    ListImporter importer { table, checklist, dialogs, questions };
};

TEST_F(ListImporterTest, DevicesAndCommentsGoToTheTableTheOtherColumnsToTheCheck)
{
    import(fixture("io-list-libreoffice.ods"));
    EXPECT_TRUE(dialogs.nothingShown());
    ASSERT_EQ(questions.proposals.size(), 1U);
    // The index is the field and the value its column; in this file the columns stand in field
    // order.
    EXPECT_EQ(questions.proposals[0].columns, (std::array<int, kListFieldCount> { 0, 1, 2, 3, 4, 5 }));
    // X/Y notation becomes the relay's number, which the table's lookup reads as it is.
    EXPECT_EQ(tableRows(),
        (QStringList { "500,搬送モーター起動", "R0501,非常停止PB (B接点)", "1015,原点センサー",
            "DM100,速度設定", "0003,運転ランプ", "1012,ブザー 鳴動", "150000,増設ユニット入力" }));
    EXPECT_EQ(table.commentOf(QStringLiteral("1015")), "原点センサー");

    const CheckState &state = checklist.state();
    std::vector<RelayNumber> relays;
    for (const DeviceCheck &device : state.listed())
        relays.push_back(device.relay);
    // The order is that of the list, not of the numbers: 3 comes after 1015. DM100 is not a relay,
    // so it is in the table but goes to the skipped rows here.
    EXPECT_EQ(relays, (std::vector<RelayNumber> { 500, 501, 1015, 3, 1012, 150000 }));
    EXPECT_EQ(state.device(1015)->details, (IoDetails { "入力", "X2-1", "E-102", "制御盤A" }));
    EXPECT_EQ(state.device(3)->details.panel, "操作盤B");
    ASSERT_EQ(checklist.skippedRows().size(), 1U);
    EXPECT_EQ(checklist.skippedRows()[0].device, "DM100");
    ASSERT_EQ(state.imports().size(), 1U);
    EXPECT_EQ(state.imports()[0].revision, 0);
    EXPECT_EQ(state.imports()[0].source, "io-list-libreoffice.ods");
    EXPECT_EQ(state.imports()[0].sheet, "IO一覧");
    EXPECT_EQ(state.imports()[0].headings[std::size_t(ListField::Terminal)], "端子番号");

    // One step of the table's undo.
    EXPECT_TRUE(table.undo());
    EXPECT_EQ(table.rowCount(), CommentTable::kInitialRowCount);
}

TEST_F(ListImporterTest, ARevisionShowsItsDifferenceFirstAndTheMappingChosenBefore)
{
    // The first import leaves out the panel column.
    questions.change = [](ListMapping &mapping) { mapping.setColumn(ListField::Panel, -1); };
    import(fixture("io-list-utf8-bom.csv"));
    // A copy, since the checklist's own state is compared with it after the cancelled revision.
    const CheckState first = checklist.state();
    const QStringList firstRows = tableRows();

    // The revision: a terminal rewired, a signal renamed, a column inserted before them.
    const QString revised = writeFile(QStringLiteral("io-rev2.csv"),
        QStringLiteral("No.,アドレス,信号名,入出力,端子番号,図番,盤名\r\n"
                       "1,500,搬送モーター起動,入力,X1-3,E-101,制御盤A\r\n"
                       "2,R0501,非常停止PB,入力,X1-7,E-101,制御盤A\r\n"
                       "3,X10F,原点センサー,入力,X2-1,E-102,制御盤A\r\n")
            .toUtf8());
    // From here the proposal is accepted unchanged, and the import is cancelled at the second
    // question, the revision's difference.
    questions.change = nullptr;
    questions.apply = false;
    import(revised);
    ASSERT_EQ(questions.proposals.size(), 2U);
    // "No." takes column 0, so the first five fields sit in columns 1 to 5. 盤名 is there in column
    // 6 but stays -1.
    EXPECT_EQ(questions.proposals[1].columns, (std::array<int, kListFieldCount> { 1, 2, 3, 4, 5, -1 }))
        << "the headings remembered, at their new columns, the panel still left out";
    // Changes of relays still listed come first, then the removed ones in the old list's order.
    // One relay can give several changes, as 501 does; a removal carries the old comment and an
    // empty new one.
    EXPECT_EQ(questions.shownChanges,
        (std::vector<ListChange> {
            { ListChangeKind::CommentChanged, 501, -1, "非常停止PB (B接点)", "非常停止PB" },
            { ListChangeKind::TerminalChanged, 501, -1, "X1-4", "X1-7" },
            { ListChangeKind::Removed, 3, -1, "運転ランプ", "" },
            { ListChangeKind::Removed, 1012, -1, "ブザー 鳴動", "" },
            { ListChangeKind::Removed, 150000, -1, "増設ユニット入力", "" } }));
    // The removed relays are not among those to check again.
    EXPECT_EQ(questions.shownRechecks, (std::vector<RelayNumber> { 501 }));
    // Cancelled: nothing changed.
    EXPECT_EQ(tableRows(), firstRows);
    EXPECT_TRUE(checklist.state() == first);

    questions.apply = true;
    import(revised);
    // X10F becomes 1015: 10 * 100, plus 15 for the hexadecimal F. R0501 keeps its spelling in the
    // table, though the checklist knows it as 501.
    EXPECT_EQ(tableRows(), (QStringList { "500,搬送モーター起動", "R0501,非常停止PB", "1015,原点センサー" }));
    EXPECT_EQ(checklist.state().device(501)->result(), CheckResult::Recheck);
    // Both changes of 501 are joined in one reason. The revision is 1 although the file was
    // imported twice, because the cancelled run did not count.
    EXPECT_EQ(checklist.state().device(501)->recheck.reason,
        "改訂1: コメント 非常停止PB (B接点) → 非常停止PB、端子 X1-4 → X1-7");
    EXPECT_EQ(checklist.state().device(500)->result(), CheckResult::Unchecked);
}

// A file the import cannot use says why in a box, and the table and the check stay as they
// were.
TEST_F(ListImporterTest, AFileItCannotUseEndsInAMessageWithNothingChanged)
{
    const QByteArray workbook = test::readBytes(fixture("io-list-openpyxl.xlsx"));
    // Each case stops at a different point: a workbook cut in half, a list without headings,
    // headings without rows, and a file that does not exist.
    const struct {
        QString file;
        QString message;
    } cases[] = {
        { writeFile(QStringLiteral("damaged.xlsx"), workbook.left(workbook.size() / 2)),
            QStringLiteral("ブックが壊れているため読めません") },
        { writeFile(QStringLiteral("plain.csv"), "0500,搬送\r\n0501,非常停止\r\n"),
            QStringLiteral("plain.csv に I/O リストの見出しが見つかりません。") },
        { writeFile(QStringLiteral("empty.csv"), "デバイス,コメント\r\n"),
            QStringLiteral("empty.csv の見出しの下に I/O リストの行がありません。") },
        { path(QStringLiteral("missing.xlsx")), QStringLiteral("は開けません") },
    };
    table.setCell(0, 1, QStringLiteral("0500"));
    table.setCell(1, 1, QStringLiteral("搬送"));
    checklist.setIoList(std::vector<IoListRow> { { "0500", "搬送" } });
    const CheckState before = checklist.state();
    for (const auto &[file, message] : cases) {
        // Cleared so that the size check below counts this file's box alone.
        dialogs.information.clear();
        import(file);
        ASSERT_EQ(dialogs.information.size(), 1) << file.toStdString();
        EXPECT_TRUE(dialogs.information[0].contains(message)) << dialogs.information[0].toStdString();
        // The table has its row of headings and four more; only the first of those was filled
        // above, so three empty rows follow it.
        EXPECT_EQ(tableRows(), (QStringList { "0500,搬送", ",", ",", "," }));
        EXPECT_TRUE(checklist.state() == before);
    }
    // Zero also shows that the setCell calls above made no undo step of their own.
    EXPECT_EQ(table.undoHistory().stepCount(), 0U);
}

} // namespace
} // namespace orvanel
