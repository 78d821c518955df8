#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace orvanel {

// What reading an I/O list may take, so that no file (a zip bomb, a sheet of a million
// rows) can exhaust memory or time. Each bound is said in the message of the error it
// raises, but columns: cells right of the last column are not read.
struct SpreadsheetLimits {
    qint64 fileBytes = qint64 { 64 } * 1024 * 1024;
    qint64 zipEntries = 10'000;
    qint64 partBytes = qint64 { 64 } * 1024 * 1024; // one part of a workbook, uncompressed
    qint64 totalBytes = qint64 { 128 } * 1024 * 1024; // the parts read together, uncompressed
    int sheets = 256;
    int rows = 100'000; // rows with text in one sheet
    int columns = 1'024;
    qint64 sharedStrings = 1'000'000;
    qint64 mergedCells = 1'000'000; // cells that merged ranges fill with their text
};

// A row of a sheet that holds text: its number in the sheet (the first being 1) and its
// cells from column A on, without empty cells at its end.
struct SheetRow {
    int number = 0;
    QStringList cells;
    QString cell(int column) const { return column < 0 ? QString() : cells.value(column); }
    bool operator==(const SheetRow &) const = default;
};

struct Sheet {
    QString name;
    std::vector<SheetRow> rows; // in the sheet's order
};

enum class ListFormat { Xlsx, Ods, Csv };

// A spreadsheet file as plain text cells: a workbook's sheets in order, or the one sheet
// of a CSV file.
struct ListWorkbook {
    ListFormat format = ListFormat::Csv;
    std::vector<Sheet> sheets;
};

} // namespace orvanel
