#pragma once

#include "history/CheckState.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace orvanel {

// The sign-off sheet of a check, as the texts every form of it shows: the workbook, the
// PDF and the print.
struct CheckSheet {
    struct Row {
        QString device;
        QString comment;
        IoDetails details;
        QString firstOn;
        QString firstOff;
        QString edges;
        QString result;
        QString note; // the mark's, or why a revised list set the device back
        QString markedBy;
        QString markedAt;
        // The suspects that name the device, " / " between, a dismissed one marked so.
        QString suspects;
        CheckResult outcome;
    };
    // A change of the I/O list by a revision.
    struct ChangeRow {
        QString revision; // "改訂2"
        QString time;
        QString source; // the file's name
        QString kind; // "端子変更"
        QString device;
        QString change; // "端子 X1-3 → X1-5"
        QString result; // where the device stands now
    };
    // A wiring suspect raised during the check, dismissed or standing.
    struct SuspectRow {
        QString found;
        QString devices; // "0013, 0012"
        QString reason;
        QString dismissedBy;
        QString dismissedAt;
        QString dismissalNote;
    };
    // An output written from a phone, or returned, and the inputs that answered it.
    struct OutputRow {
        QString time;
        QString device;
        QString comment;
        QString action; // "ON (押している間)"
        QString who;
        QString readBack; // "ON", "OFF", or that the PLC's program overwrote it
        QString feedback; // "0001 ON +0.35 s"; "なし"
        bool overridden = false;
    };
    struct EdgeRow {
        QString time;
        QString device;
        QString change;
        QString comment;
    };

    QString listFile; // the file's name, without its folder
    QString listDigest; // SHA-256 of the file as it is, hex; empty when it cannot be read
    CheckHeader header;
    QString plcModel;
    QString started;
    QString lastChange;
    QString inspector;
    CheckSummary summary;
    QString fingerprint; // SHA-256 of the check's data, hex
    QString reportNumber;
    QString printed; // when the sheet was made
    std::vector<Row> rows;
    std::vector<SuspectRow> suspects; // in the order found
    std::vector<EdgeRow> edges; // oldest first
    std::vector<OutputRow> outputs; // oldest first
    std::uint64_t edgesSeen = 0;
    // Which of type, terminal, drawing and panel any device has: the columns printed.
    std::array<bool, 4> detailColumns {};
    // The revisions of the list since the last sheet made of other data than this one's,
    // oldest first, and since when ("前回のシート 2026-12-16 09:00:00 以降").
    QString changesSince;
    std::vector<ChangeRow> changes;

    // The header block: label and value, in order.
    std::vector<std::pair<QString, QString>> headerBlock() const;
    // The device table's column titles: the details after the comment where any device has them.
    QStringList columnTitles() const;
    static QStringList edgeColumnTitles();
    static QStringList suspectColumnTitles();
    static QStringList suspectFields(const SuspectRow &row);
    static QStringList outputColumnTitles();
    static QStringList outputFields(const OutputRow &row);
    static QStringList changeColumnTitles();
    static QStringList changeFields(const ChangeRow &row);
    // Row texts in column order.
    QStringList fields(const Row &row) const;
    // The device table's column widths: those given for the columns without details, the
    // detail columns' (type, terminal, drawing, panel) after the comment where printed.
    std::vector<double> columnWidths(
        std::vector<double> withoutDetails, const std::array<double, 4> &details) const;
    bool hasDetails() const
    {
        return std::find(detailColumns.begin(), detailColumns.end(), true) != detailColumns.end();
    }
    // Says how many edges the second sheet lists of all recorded.
    QString edgesNote() const;
};

// The sheet of the check; the edges' rows only when asked for (the workbook lists them).
enum class SheetEdges { Left, Listed };
// Made at the time printed (milliseconds since the epoch); the list file's digest is left
// to the caller, who may read files.
CheckSheet checkSheet(const CheckState &state, qint64 printed, SheetEdges edges = SheetEdges::Left);

enum class SheetFormat { Workbook, Pdf };
// By the file name's extension (.xlsx, .pdf, in any case); nothing for another one.
std::optional<SheetFormat> sheetFormatOf(const QString &fileName);

// The list file's SHA-256 in hex, read whole; empty when it cannot be read.
QString listFileDigest(const QString &listFile);

// Writes the check's sheet in the file's format, replacing the file only once the sheet is
// complete. Throws FileCreateError.
void writeCheckSheet(const QString &fileName, const CheckState &state);

} // namespace orvanel
