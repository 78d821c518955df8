#pragma once

#include "history/CheckSheet.h"

namespace orvanel {

// Writes the sheet as an Excel workbook to the file: the check on the sheet "I／Oチェック"
// (a full-width solidus, since Excel allows no "/" in a sheet's name)
// (the header block, then one row a device under a frozen, filtered header row, printed A4
// landscape with that row on every page and "ページ x / y" below), the recorded edges on
// the sheet "変化の記録", then the suspects, the list's changes and the link's outages
// ("通信断") on sheets of their own. Every cell is a text, so that a comment such as "=A1" or "-24V"
// stays as written and never becomes a formula. Returns the failure, or an empty text.
QString writeWorkbook(const QString &fileName, const CheckSheet &sheet);

} // namespace orvanel
