#pragma once

#include "history/CheckState.h"

#include <vector>

namespace orvanel {

class CommentTable;

// The comment table's rows (below its header row) as the check takes its I/O list.
std::vector<IoListRow> ioListRows(const CommentTable &table);

} // namespace orvanel
