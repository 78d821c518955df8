#pragma once

#include "spreadsheet/Sheet.h"

#include <QByteArrayView>
#include <QString>

namespace orvanel {

// An I/O list's file read as a workbook, its kind told by its content, not its name: a zip
// archive holding a workbook is xlsx or ods, anything else is CSV text. Throws ImportError
// for a file that cannot be read as a list (a damaged archive, a workbook of another kind),
// LimitError beyond the limits.
ListWorkbook readListWorkbook(
    QByteArrayView bytes, const QString &name, const SpreadsheetLimits &limits = {});
// The same from the file; FileOpenError when it cannot be read.
ListWorkbook readListFile(const QString &fileName, const SpreadsheetLimits &limits = {});

// CSV's text: UTF-8 or UTF-16 by a byte-order mark, else UTF-8 when the bytes are valid
// UTF-8, else code page 932.
QString decodeListText(QByteArrayView bytes);
// CSV as one sheet of that name: fields separated by commas, or by tabs when the first
// line holds more tabs than commas (Excel's "Unicode text"); a field in double quotes may
// hold separators, line breaks and doubled quotes. Throws LimitError beyond the rows.
Sheet readCsvSheet(QStringView text, const QString &name, const SpreadsheetLimits &limits = {});

} // namespace orvanel
