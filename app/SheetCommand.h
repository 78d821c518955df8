#pragma once

#include <QString>

class QTextStream;

namespace orvanel {

// --check-sheet: writes the sign-off sheet of the check kept for the comment file, with the
// I/O list as the file holds it now, into the sheet file (.xlsx or .pdf). A file without a
// check gets a sheet of its devices, none checked yet, and a note on `err`. Returns the exit
// status: 0; 2 when the comment file cannot be read; 1 with the reason on `err` when the
// check cannot be read or the sheet cannot be written.
int writeCheckSheetOf(
    const QString &commentFile, const QString &sheetFile, QTextStream &out, QTextStream &err);
// --check-sheet with --check: the sheet of the check file as it was kept (a check set aside
// included). Returns 0, or 1 with the reason on `err`.
int writeCheckSheetOfCheckFile(
    const QString &checkFile, const QString &sheetFile, QTextStream &out, QTextStream &err);

} // namespace orvanel
