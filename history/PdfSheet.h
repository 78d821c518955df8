#pragma once

#include "history/CheckSheet.h"

#include <QPageLayout>

class QPagedPaintDevice;

namespace orvanel {

// A4 landscape with margins of 10 mm: the sheet's page on paper and in the PDF.
QPageLayout sheetPageLayout();

// Paints the sheet onto the pages of the device (a PDF writer or a printer): on every page
// the title, the report number and "x / y"; on the first the header block and the boxes
// for 確認者 / 立会者 / 承認者 with their dates; then one row a device with its history, and
// at the end the devices not checked and those found NG, the list's changes, the suspects
// and the link's outages. Whether the device could be painted on.
bool paintCheckSheet(QPagedPaintDevice &device, const CheckSheet &sheet);

// Writes the sheet as a PDF, the Japanese font embedded. Returns the failure, or an empty
// text.
QString writePdf(const QString &fileName, const CheckSheet &sheet);

} // namespace orvanel
