/*
 * Checks how the columns of an I/O list are found and read. headingField() judges one heading,
 * recognizeHeadings() picks the sheet and row whose headings name the most fields, and listRows()
 * uses the resulting mapping to take out the data. mappedHeadings() and recallMapping() carry a
 * user's choice over to a later revision of the list. The books are built in memory, so no file is
 * read.
 */
#include "spreadsheet/ListHeadings.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

namespace orvanel {
namespace {

// A heading and the field it should name; nullopt stands for a heading of no field.
struct HeadingCase {
    const char16_t *heading;
    std::optional<HeadingMatch> match;
};

void PrintTo(const HeadingCase &c, std::ostream *out)
{
    *out << QString::fromUtf16(c.heading).toStdString();
}

class Headings : public ::testing::TestWithParam<HeadingCase> { };

TEST_P(Headings, NameTheirFieldAsEngineersWriteThem)
{
    EXPECT_EQ(headingField(QString::fromUtf16(GetParam().heading)), GetParam().match);
}

// The match for a heading that is itself a name of the field, such as 端子.
constexpr HeadingMatch exact(ListField field)
{
    return { field, true };
}

// The match for a heading that merely contains such a name, as 盤内端子 contains 端子. It ranks below an
// exact one when two columns compete for a field.
constexpr HeadingMatch holding(ListField field)
{
    return { field, false };
}

INSTANTIATE_TEST_SUITE_P(Variants, Headings,
    ::testing::Values(HeadingCase { u"デバイス", exact(ListField::Device) },
        HeadingCase { u"アドレス", exact(ListField::Device) },
        HeadingCase { u"番地", exact(ListField::Device) },
        HeadingCase { u"デバイスNo.", exact(ListField::Device) },
        HeadingCase { u"I/O番号", exact(ListField::Device) },
        HeadingCase { u"Address", exact(ListField::Device) },
        HeadingCase { u"ＰＬＣアドレス", exact(ListField::Device) },
        HeadingCase { u"入力デバイス", holding(ListField::Device) },
        HeadingCase { u"コメント", exact(ListField::Comment) },
        HeadingCase { u"信号名", exact(ListField::Comment) },
        HeadingCase { u"名称", exact(ListField::Comment) },
        HeadingCase { u" 信号 名称 ", exact(ListField::Comment) },
        HeadingCase { u"機器名称", exact(ListField::Comment) },
        HeadingCase { u"コメント1", holding(ListField::Comment) },
        HeadingCase { u"種別", exact(ListField::Type) }, HeadingCase { u"入出力", exact(ListField::Type) },
        HeadingCase { u"I/O", exact(ListField::Type) }, HeadingCase { u"Ｉ／Ｏ", exact(ListField::Type) },
        HeadingCase { u"入出力区分", exact(ListField::Type) },
        HeadingCase { u"端子", exact(ListField::Terminal) },
        HeadingCase { u"端子番号", exact(ListField::Terminal) },
        HeadingCase { u"端子No", exact(ListField::Terminal) },
        HeadingCase { u"TB", exact(ListField::Terminal) },
        HeadingCase { u"盤内端子", holding(ListField::Terminal) },
        HeadingCase { u"図面", exact(ListField::Drawing) },
        HeadingCase { u"図番", exact(ListField::Drawing) },
        HeadingCase { u"ページ", exact(ListField::Drawing) },
        HeadingCase { u"図面 ページ", exact(ListField::Drawing) },
        HeadingCase { u"盤", exact(ListField::Panel) }, HeadingCase { u"盤名", exact(ListField::Panel) },
        HeadingCase { u"盤名称", exact(ListField::Panel) },
        HeadingCase { u"設置盤", exact(ListField::Panel) },
        HeadingCase { u"操作盤", holding(ListField::Panel) },
        // Headings of no field.
        HeadingCase { u"備考", std::nullopt }, HeadingCase { u"No.", std::nullopt },
        HeadingCase { u"", std::nullopt }, HeadingCase { u"I/Oリスト ライン3", std::nullopt },
        HeadingCase { u"500", std::nullopt }));

Sheet sheetOf(const QString &name, std::vector<QStringList> rows)
{
    Sheet sheet { name, {} };
    // Rows are numbered from 1, as a sheet shows them: the size is read before the row is added. A
    // mapping's heading row is an index from 0 instead, so index 2 is row number 3 here.
    for (QStringList &cells : rows)
        sheet.rows.push_back({ int(sheet.rows.size()) + 1, std::move(cells) });
    return sheet;
}

TEST(HeadingRow, IsTheRowNamingTheMostFieldsOnTheFirstSheetWithOne)
{
    // The cover's 盤 names a field too, but the panel alone does not make a heading row, so the
    // search goes on to the second sheet.
    ListWorkbook book;
    book.sheets.push_back(sheetOf("表紙", { { "I/Oリスト" }, { "盤", "制御盤A" } }));
    book.sheets.push_back(sheetOf("一覧",
        { { "設備名", "搬送ライン" }, { "番地", "名称" },
            { "No.", "デバイス", "信号名", "備考", "端子", "盤内端子", "操作盤" },
            { "1", "0500", "搬送モーター" } }));
    // The second heading row names more fields; a column goes to one field, exact names first.
    EXPECT_EQ(recognizeHeadings(book), (ListMapping { 1, 2, { 1, 2, -1, 4, -1, 6 } }));
    // With the fuller row gone, the row above it, 番地 and 名称, is the best one left and gives device
    // and comment in columns 0 and 1.
    book.sheets[1].rows.erase(book.sheets[1].rows.begin() + 2);
    EXPECT_EQ(recognizeHeadings(book), (ListMapping { 1, 1, { 0, 1, -1, -1, -1, -1 } }));
}

TEST(HeadingRow, IsLookedForInTheFirstRowsOnly)
{
    // Data rows fill the whole search range, so the headings that follow are in the first row out
    // of reach.
    std::vector<QStringList> rows(kHeadingSearchRows, QStringList { "0500", "搬送モーター" });
    rows.push_back({ "デバイス", "コメント" });
    ListWorkbook book;
    book.sheets.push_back(sheetOf("一覧", rows));
    EXPECT_EQ(recognizeHeadings(book), std::nullopt);
    EXPECT_EQ(headingsNotFoundMessage(QStringLiteral("io.xlsx")),
        "io.xlsx に I/O リストの見出しが見つかりません。各シートの最初の 50 行に、"
        "デバイスの列（デバイス、アドレス、番地）とコメントの列（コメント、信号名、名称）の見出しがある行が必"
        "要です。");
}

TEST(RememberedMapping, FollowsItsHeadingsToTheirColumnsInARevision)
{
    ListWorkbook first;
    first.sheets.push_back(sheetOf("IO", { { "アドレス", "名称", "備考" }, { "0500", "搬送", "予備" } }));
    // A mapping holds the sheet, the heading row, then a column for each field in the order
    // device, comment, type, terminal, drawing, panel; -1 means no column.
    ListMapping chosen { 0, 0, { 0, 2, -1, -1, -1, -1 } }; // the user took 備考 as the comment
    const std::array<QString, kListFieldCount> headings = mappedHeadings(first, chosen);
    EXPECT_EQ(headings, (std::array<QString, kListFieldCount> { "アドレス", "備考", "", "", "", "" }));

    // The revision has a column more and a title above, on another sheet after a cover.
    ListWorkbook revised;
    revised.sheets.push_back(sheetOf("表紙", { { "改訂2" } }));
    revised.sheets.push_back(
        sheetOf("IO", { { "ライン3" }, { "No.", "アドレス", "名称", "端子", "備 考" } }));
    // 備 考 is found in column 4 despite the blank in it, and the user's choice holds although 名称, a
    // usual comment heading, is there in column 2.
    EXPECT_EQ(recallMapping(revised, "IO", headings), (ListMapping { 1, 1, { 1, 4, -1, -1, -1, -1 } }));
    // 番地 and アドレス both name the device, but recall goes by the remembered heading and not by its
    // field, so one missing heading gives up the whole mapping.
    EXPECT_EQ(recallMapping(revised, "IO", { "番地", "備考", "", "", "", "" }), std::nullopt);
}

TEST(DataRows, AreTrimmedAndSkipBlanksAndRepeatedHeadings)
{
    ListWorkbook book;
    book.sheets.push_back(sheetOf("IO",
        { { "アドレス", "信号名", "端子" }, { " Ｘ１０Ｆ ", "原点\nセンサー", "Ｘ1-3" }, { "", "", "" },
            { "", "", "", "メモ" }, { "アドレス", "信号名", "端子" }, { "DM100", "", "" } }));
    // Column 3 is left unmapped, so the row with nothing but メモ in it counts as blank.
    const ListMapping mapping { 0, 0, { 0, 1, -1, 2, -1, -1 } };
    // Of the five rows below the headings, numbers 2 and 6 remain, with their numbers unchanged.
    // The device loses its blanks and full-width letters and the comment's line break becomes a
    // blank, while the terminal keeps its full-width Ｘ. A device without a comment is still a row.
    EXPECT_EQ(listRows(book, mapping),
        (std::vector<ListRow> { { 2, { "X10F", "原点 センサー", "", "Ｘ1-3", "", "" } },
            { 6, { "DM100", "", "", "", "", "" } } }));
}

} // namespace
} // namespace orvanel
