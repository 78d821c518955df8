#pragma once

#include "history/HistoryEntry.h"

#include <QByteArray>
#include <QStringList>
#include <span>

namespace orvanel {

// The record's files: UTF-8 with a byte-order mark, so that a spreadsheet reads it as
// such; fields quoted where they hold a comma, a quote or a line break, quotes doubled;
// every line ends with CR LF. A cell that a spreadsheet would read as a formula (one that
// begins with =, +, -, @, a tab or a CR) gets a leading apostrophe, which makes a
// spreadsheet read it as text; what follows it is the cell as it was.

// The byte-order mark and the header line "時刻,デバイス,変化,コメント".
QByteArray historyCsvStart();
// One line per entry.
QByteArray historyCsvLines(std::span<const HistoryEntry> entries);
// Fields joined by commas, quoted where needed, ended by CR LF.
QByteArray csvLine(const QStringList &fields);

} // namespace orvanel
