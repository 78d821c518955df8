// Importing an I/O list of 3,000 rows from an xlsx that libxlsxwriter wrote (the zip and
// its XML read, the headings recognised, the rows taken into the comment table and the
// check), and the difference of two 3,000-row revisions with 60 changes. Targets: the
// import at most 1 s, the difference at most 0.5 s; the medians are judged at the end.
#include "BenchSupport.h"
#include "comments/CommentTable.h"
#include "history/Checklist.h"
#include "spreadsheet/ListHeadings.h"
#include "spreadsheet/ListWorkbook.h"
#include "ui/ListImporter.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <iostream>
#include <stdexcept>
#include <xlsxwriter.h>

namespace orvanel {
namespace {

constexpr int kRows = 3000;
constexpr int kChanges = 60;

RelayNumber relayOfRow(int row)
{
    return RelayNumber(row / 16) * 100 + row % 16;
}

// The designer's list: a title, the headings, 3,000 devices with their signals, inputs
// and outputs, terminals, drawing pages and panels, device numbers stored as numbers.
struct Fixture {
    Fixture()
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        lxw_workbook *book = workbook_new(QFile::encodeName(workbook()).constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, "IO一覧");
        worksheet_merge_range(sheet, 0, 0, 0, 5, "I/Oリスト ライン3 Rev.4", nullptr);
        const char *headings[] = { "アドレス", "信号名", "入出力", "端子番号", "図番", "盤名" };
        for (lxw_col_t column = 0; column < 6; ++column)
            worksheet_write_string(sheet, 1, column, headings[column], nullptr);
        for (int row = 0; row < kRows; ++row) {
            const auto at = lxw_row_t(row + 2);
            worksheet_write_number(sheet, at, 0, double(relayOfRow(row)), nullptr);
            const QStringList texts { QStringLiteral("第%1工程 搬送コンベア 前進端センサー").arg(row),
                row % 3 == 0 ? QStringLiteral("出力") : QStringLiteral("入力"),
                QStringLiteral("X%1-%2").arg(row / 20).arg(row % 20),
                QStringLiteral("E-%1").arg(100 + row / 40), QStringLiteral("制御盤%1").arg(row / 500) };
            for (lxw_col_t column = 1; column < 6; ++column)
                worksheet_write_string(sheet, at, column, texts[column - 1].toUtf8().constData(), nullptr);
        }
        if (workbook_close(book) != LXW_NO_ERROR)
            throw std::runtime_error("cannot write the workbook");
    }
    QString workbook() const { return dir.filePath(QStringLiteral("io.xlsx")); }

    QTemporaryDir dir;
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

// What an import does once the user took the mapping proposed: read, recognise, take the
// rows into a table and a check of their own.
void BM_ImportXlsx(benchmark::State &state)
{
    std::size_t listed = 0;
    for (auto _ : state) {
        const ListWorkbook book = readListFile(fixture().workbook());
        const ListMapping mapping = *recognizeHeadings(book);
        const ImportedList list = importedList(book, mapping);
        CommentTable table;
        fillCommentTable(table, list.tableRows);
        Checklist checklist;
        checklist.importList(list.rows, list.details,
            { 0, 0, QStringLiteral("io.xlsx"), book.sheets[0].name, mappedHeadings(book, mapping), {} });
        listed = checklist.state().listed().size();
    }
    if (listed != std::size_t(kRows))
        state.SkipWithError("not every row listed");
}
BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Two revisions of 3,000 devices: 60 changes among them, of every kind.
void BM_ReviseList(benchmark::State &state)
{
    std::vector<IoListRow> first;
    std::vector<IoDetails> details;
    for (int row = 0; row < kRows; ++row) {
        first.push_back(
            { relayText(relayOfRow(row)), QStringLiteral("第%1工程 搬送コンベア 前進端センサー").arg(row) });
        details.push_back({ QStringLiteral("入力"), QStringLiteral("X%1").arg(row), QStringLiteral("E-101"),
            QStringLiteral("制御盤A") });
    }
    std::vector<IoListRow> revised = first;
    std::vector<IoDetails> revisedDetails = details;
    for (int change = 0; change < kChanges; ++change) {
        const std::size_t at = std::size_t(change) * (kRows / kChanges);
        switch (change % 5) {
        case 0:
            revised[at].comment += QStringLiteral("（改）");
            break;
        case 1:
            revisedDetails[at].terminal += QStringLiteral("A");
            break;
        case 2:
            revisedDetails[at].type = QStringLiteral("出力");
            break;
        case 3:
            revised[at].device = relayText(relayOfRow(kRows + change)); // readdressed
            break;
        default:
            revisedDetails[at].panel = QStringLiteral("制御盤B");
        }
    }
    Checklist checklist;
    checklist.importList(first, details, {});
    std::size_t changes = 0;
    for (auto _ : state)
        changes = listChanges(checklist.state(), listedDevices(revised, kLastRelayOfAnyModel, revisedDetails))
                      .size();
    if (changes != std::size_t(kChanges))
        state.SkipWithError("not 60 changes");
}
BENCHMARK(BM_ReviseList)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void printVerdict(const std::map<std::string, double> &ms, const std::string &name, double targetMs)
{
    if (!ms.count(name))
        return;
    std::cout << name << ": " << ms.at(name) << " ms (target <= " << targetMs << " ms)"
              << (ms.at(name) <= targetMs ? "  met" : "  MISSED") << '\n';
}

} // namespace
} // namespace orvanel

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    orvanel::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    orvanel::printVerdict(reporter.milliseconds, "BM_ImportXlsx", 1000);
    orvanel::printVerdict(reporter.milliseconds, "BM_ReviseList", 500);
    benchmark::Shutdown();
    return 0;
}
