#pragma once

#include "spreadsheet/Sheet.h"

namespace orvanel {

class ZipArchive;

// The workbook readers, on the parts of a zip archive read with QXmlStreamReader. Both
// throw ImportError for a part that is missing or no well-formed XML, and LimitError
// beyond the limits.

// An Office Open XML workbook (xlsx): its sheets in the workbook's order, cells from the
// shared strings (without their phonetic readings), inline strings, formulas' cached
// results and numbers.
ListWorkbook readXlsx(ZipArchive &archive, const SpreadsheetLimits &limits);

// An OpenDocument spreadsheet (ods): its tables in order, repeated rows and cells
// expanded where they hold text, spanned cells as merged ranges, numbers by their value.
ListWorkbook readOds(ZipArchive &archive, const SpreadsheetLimits &limits);

} // namespace orvanel
