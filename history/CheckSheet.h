#pragma once

#include "history/CheckState.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace orvanel {

// The sign-off sheet of a check, as the texts every form of it shows: the workbook, the
// PDF and the print.
struct CheckSheet {
    struct Row {
        QString device;
        QString comment;
        QString firstOn;
        QString firstOff;
        QString edges;
        QString result;
        QString note;
        QString markedBy;
        QString markedAt;
        CheckResult outcome;
    };
    // A wiring suspect raised during the check, dismissed or standing.
    struct SuspectRow {
        QString found;
        QString devices; // "0013, 0012"
        QString reason;
        QString dismissedBy;
        QString dismissedAt;
    };
    struct EdgeRow {
        QString time;
        QString device;
        QString change;
        QString comment;
    };

    QString listFile;
    QString plcModel;
    QString started;
    QString lastChange;
    QString inspector;
    CheckSummary summary;
    QString fingerprint; // SHA-256 of the check's data, hex
    QString reportNumber;
    std::vector<Row> rows;
    std::vector<SuspectRow> suspects; // in the order found
    std::vector<EdgeRow> edges; // oldest first
    std::uint64_t edgesSeen = 0;

    // The header block: label and value, in order.
    std::vector<std::pair<QString, QString>> headerBlock() const;
    // The table's column titles.
    static QStringList columnTitles();
    static QStringList edgeColumnTitles();
    static QStringList suspectColumnTitles();
    static QStringList suspectFields(const SuspectRow &row);
    // Row texts in column order.
    static QStringList fields(const Row &row);
    // Says how many edges the second sheet lists of all recorded.
    QString edgesNote() const;
};

// The sheet of the check; the edges' rows only when asked for (the workbook lists them).
enum class SheetEdges { Left, Listed };
CheckSheet checkSheet(const CheckState &state, SheetEdges edges = SheetEdges::Left);

enum class SheetFormat { Workbook, Pdf };
// By the file name's extension (.xlsx, .pdf, in any case); nothing for another one.
std::optional<SheetFormat> sheetFormatOf(const QString &fileName);

// Writes the check's sheet in the file's format, replacing the file only once the sheet is
// complete. Throws FileCreateError.
void writeCheckSheet(const QString &fileName, const CheckState &state);

} // namespace orvanel
