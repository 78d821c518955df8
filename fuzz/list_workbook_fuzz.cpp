// An I/O list's file fed any bytes: read as a workbook (a zip of xlsx or ods parts, or CSV
// text), its headings recognised and its rows taken.
//
// Checked for every input:
// - it is read, or refused with ImportError or LimitError, and nothing else escapes;
// - a sheet's rows are in order, each holds text, none beyond the row or column bounds;
// - a recognised mapping names a device and a comment column within its heading row;
// - the rows taken hold no line break and no blanks at either end.
#include "FuzzSupport.h"
#include "core/Errors.h"
#include "spreadsheet/ListHeadings.h"
#include "spreadsheet/ListWorkbook.h"

#include <algorithm>

using namespace orvanel;

namespace {

// Small bounds, so that an input reaches them.
SpreadsheetLimits fuzzLimits()
{
    SpreadsheetLimits limits;
    limits.partBytes = qint64 { 1024 } * 1024;
    limits.totalBytes = qint64 { 2 } * 1024 * 1024;
    limits.rows = 1000;
    limits.columns = 64;
    limits.mergedCells = 10'000;
    return limits;
}

void checkSheets(const ListWorkbook &book, const SpreadsheetLimits &limits)
{
    FUZZ_CHECK(book.sheets.size() <= std::size_t(limits.sheets));
    for (const Sheet &sheet : book.sheets) {
        FUZZ_CHECK(sheet.rows.size() <= std::size_t(limits.rows));
        for (std::size_t row = 0; row < sheet.rows.size(); ++row) {
            const SheetRow &cells = sheet.rows[row];
            FUZZ_CHECK(cells.number >= 1 && (row == 0 || cells.number >= sheet.rows[row - 1].number));
            FUZZ_CHECK(cells.cells.size() <= limits.columns);
            FUZZ_CHECK(std::any_of(
                cells.cells.begin(), cells.cells.end(), [](const QString &text) { return !text.isEmpty(); }));
        }
    }
}

void checkRows(const ListWorkbook &book)
{
    const std::optional<ListMapping> mapping = recognizeHeadings(book);
    if (!mapping)
        return;
    FUZZ_CHECK(mapping->complete());
    const SheetRow &heading
        = book.sheets.at(std::size_t(mapping->sheet)).rows.at(std::size_t(mapping->headingRow));
    for (const int column : mapping->columns)
        FUZZ_CHECK(column < int(heading.cells.size()));
    for (const ListRow &row : listRows(book, *mapping))
        for (const QString &text : row.fields)
            FUZZ_CHECK(!text.contains(u'\n') && !text.contains(u'\r') && text == text.trimmed());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const SpreadsheetLimits limits = fuzzLimits();
    try {
        const ListWorkbook book
            = readListWorkbook(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)),
                QStringLiteral("list"), limits);
        checkSheets(book, limits);
        checkRows(book);
    } catch (const ImportError &) {
    } catch (const LimitError &) {
    }
    return 0;
}
