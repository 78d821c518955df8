/*
 * Builds one small check in memory, turns it into a sheet and reads the result back with tools
 * that share no code with the writer. checkSheet gives the rows, notes and changes as data, and
 * writeCheckSheet writes the same state to a workbook or a PDF by the file's extension. The
 * workbook comes back through openpyxl as JSON, the PDF through pdftotext, pdffonts and pdftoppm.
 * The tests add their own marks, edges and revisions to the fixture's state before they make a
 * sheet, so the expected counts and row numbers rest on what the fixture's constructor notes.
 */
#include "core/Errors.h"
#include "history/CheckJournal.h"
#include "history/CheckSheet.h"
#include "support/TempFiles.h"
#include "support/ToolOutput.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

qint64 at(int minute, int second = 0)
{
    // No time zone is given, so this is local time, and the expected texts such as "09:01:00" hold
    // in whatever zone the tests run. Minute and second must stay within 0 to 59, as QTime carries
    // nothing over into the hour.
    return QDateTime(QDate(2026, 12, 16), QTime(9, minute, second)).toMSecsSinceEpoch();
}

// A fixed print time for checkSheet. writeCheckSheet is called without one, so what a test
// compares between the two must not depend on when the sheet was printed.
const qint64 kPrinted = QDateTime(QDate(2026, 12, 18), QTime(17, 30)).toMSecsSinceEpoch();

// The workbook as openpyxl reads it back: what Excel would see.
constexpr char kReadWorkbook[] = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
def sheet(ws):
    return {
        "rows": [[cell.value for cell in row] for row in ws.iter_rows()],
        "types": sorted({cell.data_type for row in ws.iter_rows() for cell in row if cell.value is not None}),
        "frozen": ws.freeze_panes, "filter": ws.auto_filter.ref, "repeated": ws.print_title_rows,
        "orientation": ws.page_setup.orientation, "paper": ws.page_setup.paperSize,
        "footer": ws.oddFooter.center.text,
        "widths": [ws.column_dimensions[c].width for c in "ABCDEFGHI"],
    }
print(json.dumps({"names": book.sheetnames, "sheets": [sheet(ws) for ws in book.worksheets]}))
)";

// A check of four devices: one done, one NG, one 対象外 and one not yet seen, with comments
// a spreadsheet would take for formulas; a suspect dismissed and one that stands.
class CheckSheetTest : public test::FileTest {
protected:
    // The list's order fixes the row numbers used below: 500 to 503 are sheet.rows[0] to [3], and
    // rows 20 to 23 of the workbook counted from zero.
    CheckSheetTest()
    {
        // A full path in the test's own folder, so that a sheet printing more than the file's name
        // differs from the expected "io-list.csv".
        state.listFile = writeFile(QStringLiteral("io-list.csv"), "0500,=HYPERLINK(\"x\")\r\n");
        // Four characters sixteen times make the 64 hex digits of a SHA-256. The sheet has to
        // print this text as the state holds it; a digest taken anew from the file would not
        // match.
        state.listDigest = QStringLiteral("5d0c").repeated(16);
        state.plcModel = QStringLiteral("KV-8000");
        state.inspector = QStringLiteral("伊藤");
        state.started = at(0);
        state.lastChange = at(0);
        const std::vector<ListedDevice> list { { 500, QStringLiteral("=HYPERLINK(\"x\")") },
            { 501, QStringLiteral("+24V 非常停止") }, { 502, QStringLiteral("-予備") },
            { 503, QStringLiteral("@ランプ") } };
        state.setList(list, at(0));
        // The relay's last digit becomes the second, which keeps the two devices' times apart: 500
        // goes ON at 09:01:00 and OFF at 09:02:00, 501 at 09:01:01 and 09:02:01. That makes four
        // edges in the record.
        for (const RelayNumber relay : { 500, 501 }) {
            state.noteEdge(at(1, int(relay % 10)), relay, true);
            state.noteEdge(at(2, int(relay % 10)), relay, false);
        }
        // 501 has been seen ON and OFF as well, so its NG shows that a later mark wins over a
        // finished pair of edges.
        state.setMark(501, { MarkKind::Failed, QStringLiteral("配線逆"), QStringLiteral("伊藤"), at(3) });
        state.setMark(502, { MarkKind::Excluded, QString(), QStringLiteral("伊藤"), at(4) });
        // With -1 as the other relay the suspect concerns 500 alone. Name, time and reason of the
        // dismissal are all filled, so its row has no empty cell.
        state.keepSuspect({ SuspectKind::Chattering, 500, -1, at(1, 30), QStringLiteral("伊藤"), at(4, 30),
            QStringLiteral("振動による") });
        // This one names two devices, 503 that changed and 502 that was awaited, and must
        // therefore appear in both their rows. Its dismissal fields are empty: it still stands.
        state.keepSuspect({ SuspectKind::WrongDevice, 503, 502, at(5), {}, -1, {} });
    }

    // With "-c" the script is sys.argv[0] and the file sys.argv[1]. Output that is no JSON object
    // gives an empty object here, so a script that failed shows up as missing values in the
    // expectations.
    QJsonObject readWorkbook(const QString &file)
    {
        return QJsonDocument::fromJson(
            test::toolOutput(QStringLiteral("/usr/bin/python3"), { "-c", kReadWorkbook, file }))
            .object();
    }

    // GoogleTest builds a new fixture for each test, so a test may change the state freely without
    // touching the next one.
    CheckState state;
};

TEST_F(CheckSheetTest, TheWorkbookHoldsTheHeaderBlockOneRowADeviceTheEdgesAndTheSuspectsAllAsText)
{
    const QString file = path(QStringLiteral("check.xlsx"));
    const CheckSheet sheet = checkSheet(state, kPrinted);
    writeCheckSheet(file, state);
    const QJsonObject book = readWorkbook(file);
    // The order matters to all the tests that read a workbook: they pick a sheet by its index, 0
    // for the devices, 1 for the edges, 2 for the suspects, 3 for the list's changes and 4 for the
    // outages.
    EXPECT_EQ(book[u"names"].toArray(),
        (QJsonArray { "I／Oチェック", "変化の記録", "配線の疑い", "I／Oリストの変更", "通信断" }));
    const QJsonObject devices = book[u"sheets"][0].toObject();
    const QJsonArray rows = devices[u"rows"].toArray();
    // An empty cell arrives as a JSON null, which toString turns into an empty string. That is why
    // the expected rows below have "" where the workbook has nothing.
    const auto row = [&](int index) {
        QStringList texts;
        for (const QJsonValue cell : rows[index].toArray())
            texts << cell.toString();
        return texts;
    };
    EXPECT_EQ(row(0).first(), "I/Oチェックシート");
    EXPECT_EQ(row(4).mid(0, 2), (QStringList { "I/Oリスト", "io-list.csv" }))
        << "its name, not where it lies";
    EXPECT_EQ(row(5).mid(0, 2), (QStringList { "リストのSHA-256", state.listDigest }))
        << "the bytes as read, kept with the check";
    EXPECT_EQ(row(6).mid(0, 2), (QStringList { "PLC機種", "KV-8000" }));
    EXPECT_EQ(row(8).mid(0, 2), (QStringList { "チェック開始", "2026-12-16 09:00:00" }));
    EXPECT_EQ(row(10).mid(0, 2), (QStringList { "確認者", "伊藤" }));
    // One device of each kind: 500 has both edges, 501 is marked NG, 502 is excluded and 503 has
    // neither edge nor mark, which adds up to the 4 listed.
    EXPECT_EQ(row(11)[1], "済 1 / NG 1 / 対象外 1 / 未確認 1（計 4）");
    // The sheet was made for kPrinted and the file for the present moment, so equal numbers also
    // show that the report number does not follow the print time.
    EXPECT_EQ(row(15)[1], sheet.reportNumber);
    EXPECT_EQ(row(17)[1], checkFingerprint(state));
    EXPECT_EQ(row(19), sheet.columnTitles());
    EXPECT_EQ(row(20),
        (QStringList { "0500", "=HYPERLINK(\"x\")", "2026-12-16 09:01:00", "2026-12-16 09:02:00", "2", "済",
            "", "", "", "0500 が 2 秒間に 6 回変化しました（取消）", "現場",
            "済 2026-12-16 09:02:00（現場）" }));
    EXPECT_EQ(row(21),
        (QStringList { "0501", "+24V 非常停止", "2026-12-16 09:01:01", "2026-12-16 09:02:01", "2", "NG",
            "配線逆", "伊藤", "2026-12-16 09:03:00", "", "",
            "済 2026-12-16 09:02:01（現場） → NG 2026-12-16 09:03:00 伊藤「配線逆」" }));
    EXPECT_EQ(row(22)[1], "-予備");
    EXPECT_EQ(row(22)[5], "対象外");
    EXPECT_EQ(row(23).mid(0, 2), (QStringList { "0503", "@ランプ" }));
    EXPECT_EQ(row(23)[5], "未確認");
    EXPECT_EQ(row(22)[9], "0503 が変化しました (確認中: 0502)") << "the awaited device";
    EXPECT_EQ(row(23)[9], "0503 が変化しました (確認中: 0502)") << "the device that changed";
    // openpyxl calls a string "s", a number "n" and a formula "f". The script leaves empty cells
    // out, so a single "s" means that even the count of edges was written as text, and that the
    // comment starting with "=" stayed a comment.
    EXPECT_EQ(devices[u"types"].toArray(), QJsonArray { "s" }) << "every cell a string, no formula";
    // Excel counts rows from 1, the JSON from 0: the titles at index 19 are row 20, and the first
    // device is row 21. Freezing at A21 keeps the titles in view, and the filter spans them and
    // the four devices, rows 20 to 24, over twelve columns up to L.
    EXPECT_EQ(devices[u"frozen"].toString(), "A21");
    EXPECT_EQ(devices[u"filter"].toString(), "A20:L24");
    EXPECT_EQ(devices[u"repeated"].toString(), "$20:$20");
    EXPECT_EQ(devices[u"orientation"].toString(), "landscape");
    EXPECT_EQ(devices[u"paper"].toInt(), 9) << "A4";
    EXPECT_EQ(devices[u"footer"].toString(), "ページ &P / &N");
    EXPECT_GT(devices[u"widths"][1].toDouble(), 30);

    const QJsonObject edges = book[u"sheets"][1].toObject();
    const QJsonArray edgeRows = edges[u"rows"].toArray();
    // Two rows stand above the data, so four edges make six rows and the first edge is at index 2.
    // The suspects' sheet is laid out alike: two suspects, four rows.
    ASSERT_EQ(edgeRows.size(), 6);
    EXPECT_EQ(edgeRows[0][0].toString(), "記録された変化 4 件");
    EXPECT_EQ(
        edgeRows[2].toArray(), (QJsonArray { "2026-12-16 09:01:00", "0500", "ON", "=HYPERLINK(\"x\")" }));
    EXPECT_EQ(edges[u"types"].toArray(), QJsonArray { "s" });
    const QJsonArray suspects = book[u"sheets"][2].toObject()[u"rows"].toArray();
    ASSERT_EQ(suspects.size(), 4);
    EXPECT_EQ(suspects[0][0].toString(), "配線の疑い 2 件");
    EXPECT_EQ(suspects[2].toArray(),
        (QJsonArray { "2026-12-16 09:01:30", "0500", "0500 が 2 秒間に 6 回変化しました", "伊藤",
            "2026-12-16 09:04:30", "振動による" }));
    // Here the cells are compared as JSON and not as texts, so the three dismissal cells left
    // empty are nulls.
    EXPECT_EQ(suspects[3].toArray(),
        (QJsonArray { "2026-12-16 09:05:00", "0503, 0502", "0503 が変化しました (確認中: 0502)", QJsonValue(),
            QJsonValue(), QJsonValue() }));
}

TEST_F(CheckSheetTest, ThePdfShowsTheJapaneseTheBoxesThePageNumbersAndTheOpenDevicesAndSuspectsAtTheEnd)
{
    // The new list has 100 fresh devices and 501, which keeps its NG mark from the fixture. None
    // of the 101 is done, so the table of open devices is as long as the main one, and each takes
    // four pages.
    std::vector<ListedDevice> many;
    for (RelayNumber relay = 1000; relay < 1100; ++relay)
        many.push_back({ relay, QStringLiteral("コンベア%1 原点センサ").arg(relay) });
    many.push_back({ 501, QStringLiteral("+24V 非常停止") });
    // 502 and 503 are no longer listed after this, yet the suspect that names them must still be
    // printed, as the end of the test checks.
    state.setList(many, at(5));
    const QString file = path(QStringLiteral("check.pdf"));
    const CheckSheet sheet = checkSheet(state, kPrinted);
    writeCheckSheet(file, state);

    const QString text
        = QString::fromUtf8(test::toolOutput(QStringLiteral("pdftotext"), { "-layout", file, "-" }));
    for (const char *shown : { "I/Oチェックシート", "確認者", "立会者", "承認者", "日付",
             "コンベア1042 原点センサ", "未確認と NG のデバイス", "配線逆", "KV-8000" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown;
    // 101 devices: four pages of the table, four of the devices still open, one each of the
    // list's changes, the suspects and the outages, numbered "x / 11".
    const qsizetype pages = text.count(u'\f');
    // pdftotext ends each page with a form feed, so their count is the page count: 4 + 4 + 3 = 11.
    EXPECT_EQ(pages, 11);
    QStringList pageNumbers;
    QStringList expected;
    // The total is put into the pattern, so "3 / 11" yields "3" while a number over another total
    // is passed over. The blanks around the slash are optional because the text extraction may
    // drop them. The captures come in page order and must run from 1 to 11 without a gap or a
    // repeat.
    const QRegularExpression pageNumber(QStringLiteral("\\b(\\d+) ?/ ?%1\\b").arg(pages));
    for (QRegularExpressionMatchIterator found = pageNumber.globalMatch(text); found.hasNext();)
        pageNumbers << found.next().captured(1);
    for (qsizetype page = 1; page <= pages; ++page)
        expected << QString::number(page);
    EXPECT_EQ(pageNumbers, expected);
    EXPECT_TRUE(text.contains(sheet.reportNumber));
    EXPECT_TRUE(text.contains(checkFingerprint(state)));
    EXPECT_FALSE(text.contains(u'\u2F74')) << "立 is no Kangxi radical when copied";
    // The devices still open come after the table: the NG one among them.
    const QString end = text.mid(text.indexOf(QStringLiteral("未確認と NG のデバイス")));
    EXPECT_TRUE(end.contains(QStringLiteral("コンベア1099")));
    EXPECT_TRUE(end.contains(QStringLiteral("配線逆")));
    const QString suspects = end.mid(end.indexOf(QStringLiteral("配線の疑い")));
    EXPECT_TRUE(suspects.contains(QStringLiteral("0503 が変化しました (確認中: 0502)")));
    EXPECT_TRUE(suspects.contains(QStringLiteral("2026-12-16 09:04:30"))) << "when it was dismissed";

    EXPECT_TRUE(test::toolOutput(QStringLiteral("pdffonts"), { file }).contains("IPAexGothic"))
        << "the Japanese font is embedded";
    // Renders the first page alone, at a low resolution since its shape is all that is looked at.
    // pdftoppm pads the number in the file name to the width of the page count, so eleven pages
    // give page-01.png; below ten pages the name would be page-1.png and the image would be null.
    test::toolOutput(QStringLiteral("pdftoppm"),
        { "-r", "30", "-png", "-f", "1", "-l", "1", file, path(QStringLiteral("page")) });
    const QImage page(path(QStringLiteral("page-01.png"))); // ten pages: two digits
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), page.height()) << "landscape";
}

// A device held and then checked is 済, and its note keeps the hold in its place in time.
TEST_F(CheckSheetTest, ADeviceHeldThenCheckedShowsTheHoldBeforeTheCheck)
{
    // 503 is held at minute 6 and sees both edges at 40 and 41, so the check comes last and
    // decides the result. 500 goes the other way: its edges are from minutes 1 and 2 and the hold
    // from minute 50, so its note must list them in the opposite order.
    state.setMark(
        503, { MarkKind::OnHold, QStringLiteral("真空ポンプ未設置"), QStringLiteral("伊藤"), at(6) });
    state.noteEdge(at(40), 503, true);
    state.noteEdge(at(41), 503, false);
    state.setMark(500, { MarkKind::OnHold, QStringLiteral("再確認"), QStringLiteral("伊藤"), at(50) });
    const CheckSheet sheet = checkSheet(state, kPrinted);
    EXPECT_EQ(sheet.rows[3].result, "済");
    EXPECT_EQ(sheet.rows[3].note, "保留 2026-12-16 09:06:00 伊藤: 真空ポンプ未設置 → 済 2026-12-16 09:41:00");
    EXPECT_EQ(sheet.rows[0].note, "済 2026-12-16 09:02:00 → 保留 2026-12-16 09:50:00 伊藤: 再確認");
}

// What the customer asks of the record, on both sheets: each mark in its place with who and
// when, a device made 済 by the PC's 反転 told from one seen in the field, the link's outages
// in a table of their own, the record's summary and the model the PLC answered to "?K".
TEST_F(CheckSheetTest, BothSheetsTellTheMarksHistoryTheInversionsTheOutagesAndThePlcsAnswer)
{
    state.plcAnswer = QStringLiteral("KV-7500（?K 55）");
    state.plcModel = QStringLiteral("KV-7000");
    state.noteRhythm({ 250, 500 });
    state.setMark(
        503, { MarkKind::OnHold, QStringLiteral("真空ポンプ未設置"), QStringLiteral("田中 一郎"), at(6) });
    // The inversion is noted before the edge it causes. The ON a second later is expected as the
    // PC's, while the OFF a minute after the inversion, with none of its own, is expected as the
    // field's.
    state.noteInversion(at(40), 503);
    state.noteEdge(at(40, 1), 503, true);
    state.noteEdge(at(41), 503, false); // the field's OFF
    // Both edges of 502 have an inversion just before them, so its history names the PC for the
    // whole check. The device was excluded earlier, and its result must stay 対象外 although the
    // history goes on to 済.
    state.noteInversion(at(42), 502);
    state.noteEdge(at(42, 1), 502, true);
    state.noteInversion(at(43), 502);
    state.noteEdge(at(43, 1), 502, false);
    // The first outage lasts from 09:44:00 to 09:44:36. The second never ends, so it raises the
    // count to 2 but adds nothing to the total of 36 seconds.
    state.noteLinkLost(at(44), QStringLiteral("PLC 192.168.0.10:8501 が応答しません"));
    state.noteLinkBack(at(44, 36));
    state.noteLinkLost(at(50), QStringLiteral("PLC 192.168.0.10:8501 に接続できません"));

    const QString held = QStringLiteral("保留 2026-12-16 09:06:00 田中 一郎「真空ポンプ未設置」 → 済 "
                                        "2026-12-16 09:41:00（ONはPCの反転、OFFは現場）");
    const CheckSheet sheet = checkSheet(state, kPrinted);
    EXPECT_EQ(sheet.rows[3].history, held);
    EXPECT_EQ(sheet.rows[2].history,
        QStringLiteral("対象外 2026-12-16 09:04:00 伊藤 → 済 2026-12-16 09:43:01（PCの反転）"));

    const QString workbook = path(QStringLiteral("check.xlsx"));
    writeCheckSheet(workbook, state);
    const QJsonObject book = readWorkbook(workbook);
    const QJsonArray devices = book[u"sheets"][0][u"rows"].toArray();
    EXPECT_EQ(devices[6][1].toString(), "KV-7500（?K 55）　選択した機種: KV-7000");
    // Four edges from the fixture, two of 503 and two of 502 make 8. All four devices have two
    // each, and the tie is expected to name 0500.
    EXPECT_EQ(devices[12][1].toString(), "変化 8 回　変化したデバイス 4 / 4　最多 0500 の 2 回");
    EXPECT_EQ(devices[13][1].toString(), "250 ms（確実に捉えるパルス幅 500 ms 以上）");
    EXPECT_EQ(devices[14][1].toString(), "2 回（計 36 秒）");
    EXPECT_EQ(devices[19][10].toString(), "確認方法");
    EXPECT_EQ(devices[20][10].toString(), "現場");
    EXPECT_EQ(devices[23][10].toString(), "ONはPCの反転、OFFは現場");
    EXPECT_EQ(devices[23][11].toString(), held);
    EXPECT_EQ(devices[22][5].toString(), "対象外") << "a mark decides over the edges";
    const QJsonArray outages = book[u"sheets"][4][u"rows"].toArray();
    ASSERT_EQ(outages.size(), 4);
    EXPECT_EQ(outages[0][0].toString(), "通信断 2 回（計 36 秒）");
    EXPECT_EQ(outages[2].toArray(),
        (QJsonArray {
            "2026-12-16 09:44:00", "2026-12-16 09:44:36", "36 秒", "PLC 192.168.0.10:8501 が応答しません" }));
    EXPECT_EQ(outages[3][2].toString(), "復帰なし") << "still lost when the sheet was made";

    const QString pdf = path(QStringLiteral("check.pdf"));
    writeCheckSheet(pdf, state);
    // Blanks, the ideographic one among them, go where the lines wrap.
    const QRegularExpression blanks(QStringLiteral("\\s"), QRegularExpression::UseUnicodePropertiesOption);
    // With -raw the text comes in the order it was drawn, which keeps a cell wrapped over several
    // lines in one piece. With the blanks gone from both sides, the place where a line wraps no
    // longer matters.
    QString raw = QString::fromUtf8(test::toolOutput(QStringLiteral("pdftotext"), { "-raw", pdf, "-" }));
    raw.remove(blanks);
    // Taken by value because remove changes the string in place.
    for (QString shown : { held, QStringLiteral("KV-7500（?K 55）　選択した機種: KV-7000"),
             QStringLiteral("済 2026-12-16 09:43:01（PCの反転）"),
             QStringLiteral("済 2026-12-16 09:02:00（現場）"), QStringLiteral("通信断と復帰"),
             QStringLiteral("2026-12-16 09:44:36"), QStringLiteral("PLC 192.168.0.10:8501 に接続できません"),
             QStringLiteral("最多 0500 の 2 回"), QStringLiteral("確実に捉えるパルス幅 500 ms 以上") })
        EXPECT_TRUE(raw.contains(shown.remove(blanks))) << shown.toStdString();
}

// The list imported with its columns, revised twice, a sheet made between the revisions.
TEST_F(CheckSheetTest, AnImportedListPrintsItsColumnsAndTheChangesSinceTheLastSheet)
{
    // Two of the six headings are empty, and below only the kind and the terminal of each device
    // are filled. The sheet should gain just those two columns, which moves the first ON from
    // index 2 to index 4.
    const ListHeadingTexts headings { "アドレス", "信号名", "入出力", "端子番号", "", "" };
    state.setDetails(500, { "入力", "X1-3", "", "" }, {});
    state.setDetails(501, { "入力", "X1-4", "", "" }, {});
    state.applyImport({ 1, at(10), "io-rev1.xlsx", "IO", headings,
        { { ListChangeKind::CommentChanged, 503, -1, "ランプ", "@ランプ" } } });
    // The sheet is noted between the two imports, with the fingerprint the state has at this
    // moment. It is the line between old and new: revision 1 from minute 10 lies before it,
    // revision 2 from minute 12 after it.
    state.noteSheet({ at(11), checkFingerprint(state) });
    state.setDetails(501, { "入力", "X1-5", "", "" }, {});
    // The new terminal is already in the details; the import brings the old and the new value as a
    // recorded change. As 501 carries an NG mark, the change has to send it back to be checked
    // again.
    state.applyImport({ 2, at(12), "io-rev2.xlsx", "IO", headings,
        { { ListChangeKind::TerminalChanged, 501, -1, "X1-4", "X1-5" } } });

    const CheckSheet sheet = checkSheet(state, kPrinted);
    EXPECT_EQ(
        sheet.columnTitles().mid(0, 5), (QStringList { "デバイス", "コメント", "種別", "端子", "最初のON" }));
    EXPECT_EQ(
        sheet.fields(sheet.rows[1]).mid(0, 4), (QStringList { "0501", "+24V 非常停止", "入力", "X1-5" }));
    EXPECT_EQ(sheet.rows[1].result, "要再確認") << "the NG taken back by the revision";
    EXPECT_EQ(sheet.rows[1].note, "改訂2: 端子 X1-4 → X1-5");
    EXPECT_EQ(sheet.changesSince, "前回のシート 2026-12-16 09:11:00 以降");
    // The comment changed by revision 1 is left out because the sheet of minute 11 already covered
    // it.
    ASSERT_EQ(sheet.changes.size(), 1U);
    EXPECT_EQ(CheckSheet::changeFields(sheet.changes[0]),
        (QStringList { "改訂2", "2026-12-16 09:12:00", "io-rev2.xlsx", "端子変更", "0501", "端子 X1-4 → X1-5",
            "要再確認" }));
    // A sheet made again of the same data (the PDF after the workbook) shows the same changes.
    state.noteSheet({ at(13), sheet.fingerprint });
    // The sheet just noted has the fingerprint of the present data, so it must not count as the
    // previous one. Measured from minute 13 there would be no change left; measured from minute 11
    // there is still one, and the workbook and PDF below name 09:11:00 too.
    EXPECT_EQ(checkSheet(state, kPrinted).changes.size(), 1U);

    const QString workbook = path(QStringLiteral("check.xlsx"));
    writeCheckSheet(workbook, state);
    const QJsonObject book = readWorkbook(workbook);
    const QJsonArray devices = book[u"sheets"][0][u"rows"].toArray();
    EXPECT_EQ(devices[19][3].toString(), "端子");
    EXPECT_EQ(devices[21][3].toString(), "X1-5");
    const QJsonArray changes = book[u"sheets"][3][u"rows"].toArray();
    EXPECT_EQ(changes[0][0].toString(), "I/Oリストの変更 1 件（前回のシート 2026-12-16 09:11:00 以降）");
    EXPECT_EQ(changes[2][5].toString(), "端子 X1-4 → X1-5");

    const QString pdf = path(QStringLiteral("check.pdf"));
    writeCheckSheet(pdf, state);
    const QString text
        = QString::fromUtf8(test::toolOutput(QStringLiteral("pdftotext"), { "-layout", pdf, "-" }));
    for (const char *shown : { "端子", "X1-5", "I/Oリストの変更（前回のシート 2026-12-16 09:11:00 以降）",
             "端子 X1-4 → X1-5", "io-rev2.xlsx" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown;
}

// Who marked is printed whole, on more lines when the column is narrow: 山田太郎 and 山田花子
// are never both "スマホ: 山田…". A separator of lines in a note stays in its row, and a
// stack of combining marks leaves the letter it is on.
TEST_F(CheckSheetTest, ThePdfPrintsNamesWholeAndNotesWithinTheirRows)
{
    // One visible letter made of 151 characters. A cut that counted characters instead of the
    // width on paper would shorten it, although it fits its column.
    const QString combining = u'a' + QString(150, QChar(0x0301));
    state.setMark(501,
        { MarkKind::Failed, QStringLiteral("配線逆\u2028要確認"), QStringLiteral("スマホ: 山田太郎"),
            at(3) });
    state.setMark(503, { MarkKind::OnHold, combining, QStringLiteral("スマホ: 山田花子"), at(4) });
    const QString file = path(QStringLiteral("names.pdf"));
    writeCheckSheet(file, state);

    QString raw = QString::fromUtf8(test::toolOutput(QStringLiteral("pdftotext"), { "-raw", file, "-" }));
    raw.remove(QRegularExpression(QStringLiteral("\\s")));
    // The blank after the colon is missing here because all blanks were removed from the text. A
    // device marked NG and one on hold both count as open, hence two appearances each.
    for (const char *name : { "スマホ:山田太郎", "スマホ:山田花子" })
        EXPECT_EQ(raw.count(QString::fromUtf8(name)), 2)
            << name << " in the table and among the open devices";
    EXPECT_FALSE(raw.contains(u"山田…"));

    const QStringList lines
        = QString::fromUtf8(test::toolOutput(QStringLiteral("pdftotext"), { "-layout", file, "-" }))
              .split(u'\n');
    // The device's rows (in the table and among the open devices, where the note stands on
    // one line), not a suspect's text that begins with it.
    const auto lineOf = [&](const QString &device) {
        // In the -layout text a gap between columns is at least two blanks wide, whereas a
        // suspect's sentence such as "0503 が" has a single one after the number.
        const QRegularExpression row(QStringLiteral("^\\s*%1\\s{2,}").arg(device));
        QStringList rows;
        for (const QString &line : lines)
            if (row.match(line).hasMatch())
                rows << line;
        return rows.join(u'\n');
    };
    EXPECT_TRUE(lineOf(QStringLiteral("0501")).contains(QStringLiteral("配線逆 要確認")))
        << lineOf(QStringLiteral("0501")).toStdString();
    const QString withMarks = lineOf(QStringLiteral("0503"));
    // The extracted text may hold the letter and its first accent as the one character U+00E1.
    // Decomposing it to form D gives "a" followed by U+0301 in either case.
    EXPECT_TRUE(withMarks.normalized(QString::NormalizationForm_D).contains(QStringLiteral("a\u0301")))
        << withMarks.toStdString();
    EXPECT_FALSE(withMarks.contains(u'…')) << withMarks.toStdString();
}

// The sheet names what was checked and who stands by it: the header typed for the check on
// both sheets, the names beside their boxes, and the texts as long as the program takes
// them (a note of 200 characters, a name of 40) printed whole.
TEST_F(CheckSheetTest, BothSheetsNameTheMachineTheListAndThePeopleAndPrintLongTextsWhole)
{
    state.header = { QStringLiteral("第3ライン 搬送装置"), QStringLiteral("東邦精機株式会社"),
        QStringLiteral("E-1234"), QStringLiteral("C"), QStringLiteral("192.168.0.10"), QStringLiteral("佐藤"),
        QStringLiteral("高橋") };
    // Two characters twenty times, the 40 a name may have.
    state.inspector = QStringLiteral("伊藤").repeated(20);
    QString note;
    // The number in each piece, 00, 01 and so on, makes the pieces differ, so a line lost or
    // printed twice in the middle breaks the match. The cut to three below the limit and the two
    // closing characters leave the note one short of it, and those last two prove that the end is
    // printed.
    for (int part = 0; note.size() < DeviceMark::kMaxNoteCharacters; ++part)
        note += QStringLiteral("区間%1の配線を確認中。").arg(part, 2, 10, QLatin1Char('0'));
    note.truncate(DeviceMark::kMaxNoteCharacters - 3);
    note += QStringLiteral("最後");
    state.setMark(503, { MarkKind::OnHold, note, QStringLiteral("伊藤"), at(6) });

    const QString workbook = path(QStringLiteral("check.xlsx"));
    writeCheckSheet(workbook, state);
    QStringList header;
    const QJsonArray rows = readWorkbook(workbook)[u"sheets"][0][u"rows"].toArray();
    // Collects workbook rows 1 to 17 as "title=value", leaving out the heading at row 0. Indexes
    // here are therefore one lower than the row: header[6] is row 7, header[15] is row 16.
    for (qsizetype row = 1; row <= 17; ++row)
        header << rows[row][0].toString() + u'=' + rows[row][1].toString();
    EXPECT_EQ(header.mid(0, 4),
        (QStringList { "工事・機械=第3ライン 搬送装置", "客先=東邦精機株式会社", "図面番号=E-1234（改訂 C）",
            "I/Oリスト=io-list.csv" }));
    EXPECT_EQ(header[6], "PLCアドレス=192.168.0.10");
    // writeCheckSheet got no print time, so the date is that of the clock. The rest of the value
    // is left unchecked.
    EXPECT_TRUE(header[15].startsWith(QStringLiteral("印刷日=") + QDate::currentDate().toString(Qt::ISODate)))
        << header[15].toStdString();

    const QString pdf = path(QStringLiteral("check.pdf"));
    writeCheckSheet(pdf, state);
    QString raw = QString::fromUtf8(test::toolOutput(QStringLiteral("pdftotext"), { "-raw", pdf, "-" }));
    raw.remove(QRegularExpression(QStringLiteral("\\s")));
    for (const QString &shown : { QStringLiteral("第3ライン搬送装置"), QStringLiteral("東邦精機株式会社"),
             QStringLiteral("E-1234（改訂C）"), QStringLiteral("192.168.0.10"), QStringLiteral("io-list.csv"),
             QStringLiteral("佐藤"), QStringLiteral("高橋"), QStringLiteral("振動による"),
             QString(state.inspector), QString(note).remove(u' ') })
        EXPECT_TRUE(raw.contains(shown)) << shown.toStdString();
    EXPECT_FALSE(raw.contains(u"/home")) << "the list's name, not where it lies";
    EXPECT_FALSE(raw.contains(u'…')) << "nothing cut";
}

TEST_F(CheckSheetTest, AFileThatCannotBeWrittenFailsAndLeavesNothingBehind)
{
    writeFile(QStringLiteral("old.xlsx"), "the old file");
    // Two ways to fail with the same error: a folder that does not exist, and an extension that is
    // neither of the two known formats.
    EXPECT_THROW(writeCheckSheet(path(QStringLiteral("missing/check.pdf")), state), FileCreateError);
    EXPECT_THROW(writeCheckSheet(path(QStringLiteral("check.ods")), state), FileCreateError);
    writeCheckSheet(path(QStringLiteral("old.xlsx")), state);
    // A workbook is a ZIP archive and starts with "PK", so the old text is gone from the beginning
    // of the file.
    EXPECT_TRUE(test::readBytes(path(QStringLiteral("old.xlsx"))).startsWith("PK")) << "replaced whole";
    // Hidden files are listed too, since a leftover whose name starts with a dot would otherwise
    // go unnoticed. The count covers the failed writes and the one that succeeded.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".orvanel")).size(), 0);
}

} // namespace
} // namespace orvanel
