/*
 * Checks reading list files from bytes to rows. The same list, as written by several programs in
 * several formats, must come out as one set of rows after readListFile(), recognizeHeadings() and
 * listRows(). Further tests feed small hand-written workbooks and text to readListWorkbook() for
 * the rules on cells, numbering and encodings. The last ones give it damaged, foreign and
 * oversized input, which must end in an ImportError or a LimitError with an exact message.
 */
#include "core/Errors.h"
#include "spreadsheet/ListHeadings.h"
#include "spreadsheet/ListWorkbook.h"
#include "spreadsheet/ZipBuilder.h"
#include "support/TempFiles.h"

#include <QFile>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace orvanel {
namespace {

// The macro has to be a string literal, as it is joined to the "/" at compile time.
QString fixture(const char *name)
{
    return QStringLiteral(ORVANEL_SPREADSHEET_DATA "/") + QString::fromUtf8(name);
}

// The number is the row's number in the sheet, counted from 1, and the fields stand in ListField's
// order.
ListRow row(int number, std::array<QString, kListFieldCount> fields)
{
    return { number, std::move(fields) };
}

// What every form of the fixture list reads as: tests/spreadsheet/data/make-fixtures.py.
const std::vector<ListRow> &fixtureRows()
{
    static const std::vector<ListRow> rows {
        row(4, { "500", "搬送モーター起動", "入力", "X1-3", "E-101", "制御盤A" }),
        row(5, { "R0501", "非常停止PB (B接点)", "入力", "X1-4", "E-101", "制御盤A" }),
        row(6, { "X10F", "原点センサー", "入力", "X2-1", "E-102", "制御盤A" }),
        row(7, { "DM100", "速度設定", "", "", "E-103", "制御盤A" }),
        row(9, { "Y3", "運転ランプ", "出力", "Y1-1", "E-201", "操作盤B" }),
        row(10, { "1012", "ブザー 鳴動", "出力", "Y1-2", "E-201", "操作盤B" }),
        row(12, { "150000", "増設ユニット入力", "入力", "X9-1", "E-301", "増設盤C" }),
    };
    return rows;
}

// The fixture list as libxlsxwriter writes it: a cover sheet, the title merged across the
// columns, device numbers stored as numbers, the panel merged down its devices.
void writeWithLibxlsxwriter(const QString &fileName)
{
    // Rows count from 0 here, so row 3 is the one fixtureRows() calls 4. Index 7 is left out as a
    // blank row, and index 10 repeats the headings; neither may show up in the result.
    struct Source {
        lxw_row_t row;
        std::array<const char *, 5> texts; // device to drawing; a number device without texts[0]
        double number;
    };
    const Source rows[] = {
        { 2, { "アドレス", "信号名", "入出力", "端子番号", "図番" }, 0 },
        { 3, { nullptr, "搬送モーター起動", "入力", "X1-3", "E-101" }, 500 },
        { 4, { "R0501", "非常停止PB (B接点)", "入力", "X1-4", "E-101" }, 0 },
        { 5, { "X10F", "原点センサー", "入力", "X2-1", "E-102" }, 0 },
        { 6, { "DM100", "速度設定", "", "", "E-103" }, 0 },
        { 8, { "Y3", "運転ランプ", "出力", "Y1-1", "E-201" }, 0 },
        { 9, { "１０１２", "ブザー\n鳴動", "出力", "Y1-2", "E-201" }, 0 },
        { 10, { "アドレス", "信号名", "入出力", "端子番号", "図番" }, 0 },
        { 11, { nullptr, "増設ユニット入力", "入力", "X9-1", "E-301" }, 150000 },
    };
    lxw_workbook *book = workbook_new(QFile::encodeName(fileName).constData());
    worksheet_write_string(workbook_add_worksheet(book, "表紙"), 0, 0, "I/Oリスト", nullptr);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "IO一覧");
    // The title is merged over all six columns above the headings, so a reader that spreads merged
    // text meets it six times in that row.
    worksheet_merge_range(sheet, 0, 0, 0, 5, "I/Oリスト　ライン3　Rev.2", nullptr);
    for (const Source &source : rows) {
        // Stored as a number, 500 must still read as the text "500", like the devices stored as
        // text.
        if (source.texts[0] == nullptr)
            worksheet_write_number(sheet, source.row, 0, source.number, nullptr);
        for (lxw_col_t column = 0; column < 5; ++column)
            if (source.texts[column] != nullptr && *source.texts[column] != '\0')
                worksheet_write_string(sheet, source.row, column, source.texts[column], nullptr);
    }
    worksheet_write_string(sheet, 2, 5, "盤名", nullptr);
    worksheet_write_string(sheet, 10, 5, "盤名", nullptr);
    // The text is written once for four rows, so each device from 500 to DM100 gets its panel only
    // if the reader spreads merged cells.
    worksheet_merge_range(sheet, 3, 5, 6, 5, "制御盤A", nullptr);
    worksheet_merge_range(sheet, 8, 5, 9, 5, "操作盤B", nullptr);
    worksheet_write_string(sheet, 11, 5, "増設盤C", nullptr);
    // Closing is what writes the file. A failed ASSERT leaves only this function, and the calling
    // test goes on to read the file.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

struct FixtureCase {
    const char *file;
    ListFormat format;
    int sheet; // the sheet with the headings: the workbooks have a cover first
};

void PrintTo(const FixtureCase &c, std::ostream *out)
{
    *out << c.file;
}

class Fixtures : public test::FileTest, public ::testing::WithParamInterface<FixtureCase> { };

TEST_P(Fixtures, ReadAsTheSameListWhateverWroteThem)
{
    QString file = fixture(GetParam().file);
    // This one case is not kept with the fixtures: it is written afresh into the test's own folder
    // and then read like the others.
    if (QString::fromUtf8(GetParam().file) == u"libxlsxwriter.xlsx") {
        file = path(QStringLiteral("libxlsxwriter.xlsx"));
        writeWithLibxlsxwriter(file);
    }
    const ListWorkbook book = readListFile(file);
    EXPECT_EQ(book.format, GetParam().format);
    const std::optional<ListMapping> mapping = recognizeHeadings(book);
    ASSERT_TRUE(mapping);
    // The heading row is compared with itself, so this checks just the sheet and the columns. The
    // next line pins the row by its number in the sheet, since its index depends on how many rows
    // before it were kept.
    EXPECT_EQ(*mapping, (ListMapping { GetParam().sheet, mapping->headingRow, { 0, 1, 2, 3, 4, 5 } }));
    EXPECT_EQ(book.sheets[std::size_t(mapping->sheet)].rows[std::size_t(mapping->headingRow)].number, 3);
    EXPECT_EQ(listRows(book, *mapping), fixtureRows());
}

INSTANTIATE_TEST_SUITE_P(Files, Fixtures,
    ::testing::Values(FixtureCase { "io-list-openpyxl.xlsx", ListFormat::Xlsx, 1 },
        FixtureCase { "io-list-libreoffice.xlsx", ListFormat::Xlsx, 1 },
        FixtureCase { "io-list-libreoffice.ods", ListFormat::Ods, 1 },
        FixtureCase { "libxlsxwriter.xlsx", ListFormat::Xlsx, 1 },
        FixtureCase { "io-list-cp932.csv", ListFormat::Csv, 0 },
        FixtureCase { "io-list-utf8-bom.csv", ListFormat::Csv, 0 }));

QStringList cells(const Sheet &sheet, int row)
{
    return sheet.rows.at(std::size_t(row)).cells;
}

TEST(Workbooks, CellsReadAsTheSheetShowsThem)
{
    // Shared strings with a phonetic reading and with runs; inline strings, a formula's
    // text, truth values, numbers in other forms; a heading merged over two columns.
    const QByteArray strings
        = R"(<si><t>搬送</t><rPh sb="0" eb="2"><t>ハンソウ</t></rPh></si>)"
          R"(<si><r><t>非常</t></r><r><rPr><b/></rPr><t xml:space="preserve">停止 </t></r></si>)"
          R"(<si><t>端子</t></si>)";
    // Cells without a reference follow on from the one before, so row 3 runs from A3 to H3. The
    // row without a number comes after row 3 and is therefore row 4.
    const QByteArray data
        = R"(<sheetData><row r="2"><c r="A2" t="s"><v>2</v></c><c r="C2" t="s"><v>0</v></c></row>)"
          R"(<row r="3"><c r="A3" t="inlineStr"><is><t>X10F</t></is></c><c t="s"><v>1</v></c>)"
          R"(<c t="str"><f>A3</f><v>X10F</v></c><c t="b"><v>1</v></c><c><v>5E2</v></c>)"
          R"(<c><v>0.1</v></c><c><v>1015.0000000000001</v></c><c t="s"><v>99</v></c></row>)"
          R"(<row><c r="AMJ4"><v>1</v></c><c r="AMK4"><v>2</v></c></row></sheetData>)"
          R"(<mergeCells count="1"><mergeCell ref="A2:B2"/></mergeCells>)";
    const ListWorkbook book = readListWorkbook(test::xlsxOf(data, strings), QStringLiteral("cells.xlsx"));
    ASSERT_EQ(book.sheets.size(), 1U);
    const Sheet &sheet = book.sheets[0];
    EXPECT_EQ(sheet.name, "一覧");
    ASSERT_EQ(sheet.rows.size(), 3U);
    EXPECT_EQ(sheet.rows[0].number, 2);
    // B2 has no cell of its own and takes its text from the merged A2. The phonetic reading of 搬送
    // is left out.
    EXPECT_EQ(cells(sheet, 0), (QStringList { "端子", "端子", "搬送" }));
    // Seven texts for eight cells: the last one points to shared string 99, which does not exist,
    // and adds nothing. 5E2 is written out as 500, and 1015.0000000000001 loses its rounding
    // error.
    EXPECT_EQ(cells(sheet, 1), (QStringList { "X10F", "非常停止 ", "X10F", "TRUE", "500", "0.1", "1015" }));
    // Columns past the 1,024th are not read: AMJ is the 1,024th.
    EXPECT_EQ(sheet.rows[2].number, 4);
    EXPECT_EQ(sheet.rows[2].cells.size(), 1024);
}

TEST(Csv, IsDecodedByItsContentAndSplitAsSpreadsheetsWriteIt)
{
    // The three line ends in use are mixed here: CR LF, LF and a lone CR at the end, which must
    // not add an empty row. The quoted field holds a comma, doubled quotes and a line break that
    // belongs to the text.
    const QString text
        = QStringLiteral("デバイス,コメント\r\n0500,\"搬送,\"\"A\"\"\nモーター\"\n\n0501,非常停止\r");
    for (const QByteArray &bytes : { text.toUtf8(), QByteArray("\xEF\xBB\xBF") + text.toUtf8() }) {
        const Sheet sheet = readListWorkbook(bytes, QStringLiteral("a.csv")).sheets.at(0);
        ASSERT_EQ(sheet.rows.size(), 3U);
        EXPECT_EQ(cells(sheet, 1), (QStringList { "0500", "搬送,\"A\"\nモーター" }));
        // Records are counted, not lines: the blank one is dropped but keeps its number 3, and the
        // break inside the quotes counts for nothing, so the last record is 4.
        EXPECT_EQ(sheet.rows[2].number, 4);
        EXPECT_EQ(cells(sheet, 2), (QStringList { "0501", "非常停止" }));
    }
    // Code page 932 is what is not UTF-8.
    EXPECT_EQ(decodeListText(QByteArray("\x83\x82\x81\x5B\x83\x5E\x81\x5B")), "モーター");
    // Excel's "Unicode text": UTF-16 with a mark, tabs between fields.
    const QString tabbed = QStringLiteral("デバイス\tコメント\n0500\t搬送, 上昇\n");
    QByteArray utf16("\xFF\xFE");
    // utf16() gives the units in the machine's byte order, which agrees with the little-endian
    // mark above on a little-endian machine. The size is doubled because append() counts bytes.
    utf16.append(reinterpret_cast<const char *>(tabbed.utf16()), tabbed.size() * 2);
    EXPECT_EQ(cells(readListWorkbook(utf16, QStringLiteral("a.txt")).sheets.at(0), 1),
        (QStringList { "0500", "搬送, 上昇" }));
}

// Each bad file ends in an error whose message says what is wrong, and no more is read.
class BadFiles : public test::FileTest { };

TEST_F(BadFiles, EndInAClearMessage)
{
    const QByteArray good = test::readBytes(fixture("io-list-openpyxl.xlsx"));
    QByteArray corrupted = good;
    // The name is 24 characters long and first appears in the header before the part's data, so 40
    // bytes from its start lies 16 past its end. The exclusive-or with a value other than zero
    // changes each of the 64 bytes.
    const qsizetype sheetData = corrupted.indexOf("xl/worksheets/sheet2.xml") + 40;
    for (qsizetype at = sheetData; at < sheetData + 64; ++at)
        corrupted[at] = char(corrupted[at] ^ 0x5A);
    // Puts the error's type before its message so that one comparison checks both. Input that is
    // read without an error gives an empty string, which matches none of the expectations; other
    // exceptions pass through and fail the test.
    const auto messageOf = [](const QByteArray &bytes) -> QString {
        try {
            readListWorkbook(bytes, QStringLiteral("list.xlsx"));
        } catch (const ImportError &error) {
            return QStringLiteral("ImportError: ") + error.message();
        } catch (const LimitError &error) {
            return QStringLiteral("LimitError: ") + error.message();
        }
        return {};
    };
    // A zip keeps its directory at the end, so half the file has lost it.
    EXPECT_TRUE(
        messageOf(good.left(good.size() / 2)).startsWith("ImportError: ブックが壊れているため読めません"))
        << messageOf(good.left(good.size() / 2)).toStdString();
    EXPECT_TRUE(messageOf(corrupted).startsWith("ImportError: ブックが壊れているため読めません"))
        << messageOf(corrupted).toStdString();
    // The name passed in ends in xlsx, so the format must have been told from these eight bytes.
    EXPECT_EQ(messageOf(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)),
        "ImportError: list.xlsx は Excel 97-2003 ブック (xls) のため読めません。xlsx "
        "で保存してから読み込んでください。");
    EXPECT_EQ(messageOf(test::zipOf({ { "a.txt", "a" } })),
        "ImportError: list.xlsx は xlsx でも ods でもない zip ファイルのため読めません。");
    EXPECT_TRUE(messageOf(test::xlsxOf("<sheetData><row>"))
                    .startsWith("ImportError: ブックの xl/worksheets/one.xml を読めません"));

    // A zip bomb: 65 MiB of blanks in a part, about 65 KiB zipped.
    const QByteArray bomb = test::xlsxOf("<sheetData/>" + QByteArray(65 * 1024 * 1024, ' '));
    // 65 MiB is over the bound of 64 for one part but well under the 128 for all of them, so it is
    // the part's bound that must refuse it.
    EXPECT_LT(bomb.size(), 1024 * 1024);
    EXPECT_EQ(messageOf(bomb),
        "LimitError: ブックの部品 xl/worksheets/one.xml は展開すると 64 MiB を超えるため読めません（全部で "
        "128 MiB まで）。");
}

TEST(BadFile, ASheetOfAMillionRowsIsRefusedAtItsBound)
{
    // The rows carry no numbers and come to about 31 million bytes, which stays below the 64 MiB
    // bound on a part. The refusal can therefore come only from the bound of 100000 rows.
    QByteArray rows = "<sheetData>";
    for (int row = 1; row <= 1'000'000; ++row)
        rows += "<row><c><v>" + QByteArray::number(row) + "</v></c></row>";
    try {
        readListWorkbook(test::xlsxOf(rows + "</sheetData>"), QStringLiteral("million.xlsx"));
        ADD_FAILURE() << "a million rows read";
    } catch (const LimitError &error) {
        EXPECT_EQ(error.message(),
            "シート「一覧」には文字のある行が 100000 行を超えてあるため読めません。I/O リストとして読むのは "
            "100000 行までです。");
    }
}

} // namespace
} // namespace orvanel
