/*
 * Writes a check's sheet as a workbook and as a PDF and reads each file back with an outside tool,
 * so the tests judge what a reader of the file would see. The fixture's constructor fills one
 * shared state with three output writes, and both tests export it. The PDF test also exports a
 * second state without writes, whose file must lack the outputs' heading.
 */
#include "history/CheckSheet.h"
#include "support/TempFiles.h"
#include "support/ToolOutput.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// Local time on a fixed day, so at(10) is the 10:00:10 that the expected rows spell out, in
// whatever time zone the test runs.
qint64 at(int second, int ms = 0)
{
    return QDateTime(QDate(2026, 12, 16), QTime(10, 0, second, ms)).toMSecsSinceEpoch();
}

// A valve switched from a phone: held, its end sensor answering; let go, the sensor
// falling back; and a lamp the PLC's program kept OFF.
class OutputSheetTest : public test::FileTest {
protected:
    OutputSheetTest()
    {
        state.started = at(0);
        state.lastChange = at(0);
        const std::vector<ListedDevice> list { { 500, QStringLiteral("バルブ1 前進") },
            { 501, QStringLiteral("ランプ") }, { 1, QStringLiteral("バルブ1 前進端") } };
        state.setList(list, at(0));
        const QString who = QStringLiteral("山田");
        // The 1 written and the 1 read back give "ON" in the read-back column, and the input's 350
        // ms becomes "+0.35 s".
        state.noteOutputWrite({ at(10), 500, OutputAction::HoldOn, 1, 1, who, { { 1, true, 350 } } });
        state.noteOutputWrite({ at(12), 500, OutputAction::Release, 0, 0, who, { { 1, false, 1200 } } });
        // Written 1 but read back 0: the row must say that the PLC program overwrites the output.
        // With no inputs listed, its last column reads なし.
        state.noteOutputWrite({ at(20), 501, OutputAction::PulseOn, 1, 0, who, {} });
    }

    CheckState state;
};

TEST_F(OutputSheetTest, TheWorkbookListsEachOutputWrittenWithTheInputsThatAnswered)
{
    const QString file = path(QStringLiteral("check.xlsx"));
    writeCheckSheet(file, state);
    constexpr char kReadOutputs[] = R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])["出力の確認"]
print(json.dumps([[cell.value for cell in row] for row in ws.iter_rows(min_row=2)]))
)";
    const QJsonArray rows = QJsonDocument::fromJson(
        test::toolOutput(QStringLiteral("/usr/bin/python3"), { "-c", kReadOutputs, file }))
                                .array();
    ASSERT_EQ(rows.size(), 4);
    const auto row = [&](int index) {
        QStringList cells;
        // toString() gives an empty string for a cell that is not text, so the devices must be
        // stored as text, leading zeros included.
        for (const QJsonValue cell : rows[index].toArray())
            cells << cell.toString();
        return cells.join(u'|');
    };
    EXPECT_EQ(row(0), "日時|デバイス|コメント|操作|操作者|読み戻し|2 秒以内に変化した入力");
    EXPECT_EQ(row(1), "2026-12-16 10:00:10|0500|バルブ1 前進|ON (押している間)|山田|ON|0001 ON +0.35 s");
    EXPECT_EQ(row(2), "2026-12-16 10:00:12|0500|バルブ1 前進|戻す|山田|OFF|0001 OFF +1.20 s");
    EXPECT_EQ(
        row(3), "2026-12-16 10:00:20|0501|ランプ|パルス ON|山田|PLC プログラムが出力を上書きしています|なし");
}

TEST_F(OutputSheetTest, ThePdfPrintsTheOutputsAndACheckWithoutThemPrintsNoSuchTable)
{
    const QString file = path(QStringLiteral("check.pdf"));
    writeCheckSheet(file, state);
    // Long texts wrap within their cells.
    const QString text
        = QString::fromUtf8(test::toolOutput(QStringLiteral("pdftotext"), { "-raw", file, "-" }))
              .remove(u'\n');
    for (const char *shown : { "スマホからの出力の確認", "0001 ON +0.35 s", "0001 OFF +1.20 s",
             "PLC プログラムが出力を上書きしています", "山田" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();

    const QString plain = path(QStringLiteral("plain.pdf"));
    // It has a device list but no output writes.
    CheckState fresh;
    fresh.setList(std::vector<ListedDevice> { { 500, QStringLiteral("バルブ1 前進") } }, at(0));
    writeCheckSheet(plain, fresh);
    EXPECT_FALSE(QString::fromUtf8(test::toolOutput(QStringLiteral("pdftotext"), { "-raw", plain, "-" }))
                     .contains(QStringLiteral("スマホからの出力の確認")));
}

} // namespace
} // namespace orvanel
