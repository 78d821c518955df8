#pragma once

#include "spreadsheet/Sheet.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace orvanel {

// Collects a sheet's rows as a reader finds them, within the limits: only rows that hold
// text are kept, cells right of the last column are dropped, and merged ranges are filled
// with the text of their first cell (a heading merged over two columns or rows, a panel's
// name merged down its devices), so that every cell of the range reads as the sheet shows.
class SheetBuilder {
public:
    SheetBuilder(QString name, const SpreadsheetLimits &limits);

    // A cell of the row being built; column 0 is A.
    void cell(int column, const QString &text);
    // Ends the row being built, as the row of that number (the first being 1), repeated
    // that many times. Throws LimitError when the sheet holds more rows with text than the
    // limits allow.
    void endRow(int number, int repeated = 1);
    void merge(int firstRow, int firstColumn, int lastRow, int lastColumn);
    // The sheet in row order, merged ranges filled. Throws LimitError when they would fill
    // more cells than the limits allow.
    Sheet finish();

private:
    struct Range {
        int firstRow;
        int firstColumn;
        int lastRow;
        int lastColumn;
    };
    void fill(const Range &range, qint64 &filled);

    Sheet sheet_;
    SpreadsheetLimits limits_;
    QStringList cells_;
    std::vector<Range> merges_;
};

// A number as the sheet stores it ("500", "1.5E2", "0.1") as a person reads it: an integer
// without a decimal point ("500", "150"), anything else with up to 15 significant digits.
// A text that is no number stays as it is.
QString numberText(QStringView value);

} // namespace orvanel
