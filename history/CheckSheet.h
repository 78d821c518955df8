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
        QString method; // how a 済 device was seen: "現場", "PCの反転", or which edge was which
        // Every step in time order, " → " between: the marks with who and when, a
        // revision's set-back, and each time it was seen both ways, with how.
        QString history;
    };
    // An outage of the link: 通信断 and 復帰 times.
    struct OutageRow {
        QString lost;
        QString back; // empty while it lasted when the sheet was made
        QString duration; // "36 秒"
        QString reason;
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
    QString listDigest; // SHA-256 of the file's bytes as last read or saved, hex; empty if unknown
    CheckHeader header;
    QString plcModel; // the model the PLC answered, and the list entry where it differs
    QString rhythm; // "250 ms（確実に捉えるパルス幅 500 ms 以上）"
    QString recordSummary; // the edges, over how many devices, the most of one
    QString outagesSummary; // "2 回（計 1 分 12 秒）" or "なし"
    QString started;
    QString lastChange;
    QString inspector;
    CheckSummary summary;
    QString fingerprint; // SHA-256 of the check's data, hex
    QString reportNumber;
    QString printed; // when the sheet was made
    std::vector<Row> rows;
    std::vector<SuspectRow> suspects; // in the order found
    std::vector<OutageRow> outages; // oldest first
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
    static QStringList outageColumnTitles();
    static QStringList outageFields(const OutageRow &row);
    // Row texts in column order.
    QStringList fields(const Row &row) const;
    // The printed device table's columns, narrower than the workbook's: the history stands
    // for the note, who and when, and says how a device was seen.
    QStringList printedTitles() const;
    QStringList printedFields(const Row &row) const;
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
// Made at the time printed (milliseconds since the epoch).
CheckSheet checkSheet(const CheckState &state, qint64 printed, SheetEdges edges = SheetEdges::Left);

enum class SheetFormat { Workbook, Pdf };
// By the file name's extension (.xlsx, .pdf, in any case); nothing for another one.
std::optional<SheetFormat> sheetFormatOf(const QString &fileName);

// Writes the check's sheet in the file's format, replacing the file only once the sheet is
// complete. Throws FileCreateError.
void writeCheckSheet(const QString &fileName, const CheckState &state);

} // namespace orvanel
