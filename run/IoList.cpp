/*
 * Turns the comment table into the check's I/O list.
 */
#include "run/IoList.h"

#include "comments/CommentTable.h"

namespace orvanel {

std::vector<IoListRow> ioListRows(const CommentTable &table)
{
    std::vector<IoListRow> rows;
    // Without any row the difference is -1, which std::size_t would turn into a huge reserve.
    rows.reserve(std::size_t(std::max(table.rowCount() - 1, 0)));
    for (int row = 1; row < table.rowCount(); ++row)
        rows.push_back({ table.cell(0, row), table.cell(1, row) });
    return rows;
}

} // namespace orvanel
