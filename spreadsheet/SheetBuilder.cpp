/*
 * Assembles one sheet from cells, rows and merged ranges. cell collects into cells_, endRow stores
 * that as a numbered row, merge notes a range, and finish sorts the rows before it fills the
 * ranges. Ranges may therefore be given before or after the rows they cover.
 */
#include "spreadsheet/SheetBuilder.h"

#include "core/Errors.h"

#include <algorithm>
#include <cmath>

namespace orvanel {

SheetBuilder::SheetBuilder(QString name, const SpreadsheetLimits &limits)
    : limits_(limits)
{
    sheet_.name = std::move(name);
}

void SheetBuilder::cell(int column, const QString &text)
{
    if (column < 0 || column >= limits_.columns || text.isEmpty())
        return;
    // Cells may come in any column order: text for column 3 in an empty row first adds columns 0
    // to 3 as blanks. A second text for a column replaces the first.
    while (cells_.size() <= column)
        cells_.append(QString());
    cells_[column] = text;
}

void SheetBuilder::endRow(int number, int repeated)
{
    // Returning before the loop keeps blank rows from counting towards the limit, however often
    // they repeat.
    if (cells_.isEmpty())
        return;
    for (int copy = 0; copy < repeated; ++copy) {
        if (sheet_.rows.size() >= std::size_t(limits_.rows))
            throw LimitError(QStringLiteral("シート「%1」には文字のある行が %2 行を超えてあるため読めません。"
                                            "I/O リストとして読むのは %2 行までです。")
                                 .arg(sheet_.name)
                                 .arg(limits_.rows));
        sheet_.rows.push_back({ number + copy, cells_ });
    }
    cells_.clear();
}

void SheetBuilder::merge(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    if (firstRow < 1 || firstColumn < 0 || lastRow < firstRow || lastColumn < firstColumn
        || firstColumn >= limits_.columns)
        return;
    merges_.push_back({ firstRow, firstColumn, lastRow, std::min(lastColumn, limits_.columns - 1) });
}

Sheet SheetBuilder::finish()
{
    // fill searches by row number and needs this order; rows of equal number stay in the order
    // they came.
    std::stable_sort(sheet_.rows.begin(), sheet_.rows.end(),
        [](const SheetRow &a, const SheetRow &b) { return a.number < b.number; });
    qint64 filled = 0;
    for (const Range &range : merges_)
        fill(range, filled);
    // The rows are moved out, so the builder is spent after this.
    return std::move(sheet_);
}

void SheetBuilder::fill(const Range &range, qint64 &filled)
{
    const auto byNumber = [](const SheetRow &row, int number) { return row.number < number; };
    auto row = std::lower_bound(sheet_.rows.begin(), sheet_.rows.end(), range.firstRow, byNumber);
    // A missing first row held no text, so there is nothing to spread.
    if (row == sheet_.rows.end() || row->number != range.firstRow)
        return;
    const QString text = row->cell(range.firstColumn);
    if (text.isEmpty())
        return;
    for (; row != sheet_.rows.end() && row->number <= range.lastRow; ++row) {
        for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
            // Cells with text of their own keep it, and rows without text are not created: with
            // A2:A4 merged and devices in B2 and B4, row 4 receives A2's text and row 3 stays
            // absent.
            if (!row->cell(column).isEmpty())
                continue;
            // The count runs on across the sheet's ranges, so many small ones reach the limit too.
            if (++filled > limits_.mergedCells)
                throw LimitError(QStringLiteral("シート「%1」の結合セルが %2 セルを超えるため読めません。")
                                     .arg(sheet_.name)
                                     .arg(limits_.mergedCells));
            while (row->cells.size() <= column)
                row->cells.append(QString());
            row->cells[column] = text;
        }
    }
}

QString numberText(QStringView value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return value.toString();
    // Below 1e15 a double holds integers exactly and the cast stays within qint64.
    if (number == std::floor(number) && std::fabs(number) < 1e15)
        return QString::number(qint64(number));
    // 15 digits hide binary rounding: a stored 0.30000000000000004 reads 0.3.
    return QString::number(number, 'g', 15);
}

} // namespace orvanel
