#include "history/CheckSheet.h"

#include "core/Errors.h"
#include "core/WholeFile.h"
#include "history/CheckJournal.h"
#include "history/PdfSheet.h"
#include "history/WorkbookSheet.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

namespace orvanel {

namespace {

QString sheetTime(qint64 time)
{
    return time < 0 ? QString()
                    : QDateTime::fromMSecsSinceEpoch(time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The columns without details, and after the comment those of the details printed.
template <class List, class Value>
List withDetails(List columns, const std::array<bool, 4> &printed, const std::array<Value, 4> &details)
{
    auto at = columns.begin() + 2;
    for (std::size_t column = 0; column < printed.size(); ++column)
        if (printed[column])
            at = columns.insert(at, details[column]) + 1;
    return columns;
}

QString sheetResult(CheckResult result)
{
    return result == CheckResult::Unchecked ? QStringLiteral("未確認") : resultText(result);
}

// A device held and then seen both ways is 済, and its note says so in order: the hold is
// never printed as if it still stood.
QString heldThenDone(const DeviceCheck &device)
{
    const bool rechecked = device.recheck.since >= 0;
    const qint64 done = std::max(rechecked ? device.recheck.firstOn : device.firstOn,
        rechecked ? device.recheck.firstOff : device.firstOff);
    const QString held = QStringLiteral("保留 %1 %2: %3")
                             .arg(sheetTime(device.mark.when), device.mark.who, device.mark.note)
                             .trimmed();
    const QString seen = QStringLiteral("済 %1").arg(sheetTime(done));
    return done >= device.mark.when ? held + QStringLiteral(" → ") + seen
                                    : seen + QStringLiteral(" → ") + held;
}

CheckSheet::Row sheetRow(const DeviceCheck &device)
{
    const CheckResult result = device.result();
    const QString note = device.mark.kind == MarkKind::None && device.recheck.pending()
        ? device.recheck.reason
        : device.mark.kind == MarkKind::OnHold && result == CheckResult::Done ? heldThenDone(device)
                                                                              : device.mark.note;
    return { relayText(device.relay), device.comment, device.details, sheetTime(device.firstOn),
        sheetTime(device.firstOff), QString::number(device.edges), sheetResult(result), note, device.mark.who,
        sheetTime(device.mark.when), {}, result };
}

// The revisions since the newest sheet made of other data than this one's: a sheet made
// again of the same data (the PDF after the workbook) shows the same changes.
void addChanges(CheckSheet &sheet, const CheckState &state)
{
    qint64 since = -1;
    for (auto made = state.sheets().rbegin(); made != state.sheets().rend(); ++made) {
        if (made->fingerprint != sheet.fingerprint) {
            since = made->time;
            break;
        }
    }
    sheet.changesSince = since < 0 ? QStringLiteral("チェック開始以降")
                                   : QStringLiteral("前回のシート %1 以降").arg(sheetTime(since));
    for (const ListImport &import : state.imports()) {
        if (import.time <= since)
            continue;
        for (const ListChange &change : import.changes) {
            const DeviceCheck *device = state.device(change.relay);
            const bool listed = device != nullptr && state.indexOf(change.relay) < int(state.listed().size());
            sheet.changes.push_back({ QStringLiteral("改訂%1").arg(import.revision), sheetTime(import.time),
                import.source, changeKindText(change.kind), relayText(change.relay), changeText(change),
                listed ? sheetResult(device->result()) : QString() });
        }
    }
}

void addOutputs(CheckSheet &sheet, const CheckState &state)
{
    for (const OutputWrite &write : state.outputWrites()) {
        const DeviceCheck *device = state.device(write.relay);
        const QString readBack = write.overridden()
            ? overriddenText()
            : (write.readBack == 1 ? QStringLiteral("ON") : QStringLiteral("OFF"));
        sheet.outputs.push_back({ sheetTime(write.time), relayText(write.relay),
            device ? device->comment : QString(), outputActionText(write.action), write.who, readBack,
            outputFeedbackText(write.feedback), write.overridden() });
    }
}

CheckSheet::SuspectRow sheetSuspect(const Suspect &suspect)
{
    const QString devices = suspect.other < 0
        ? relayText(suspect.relay)
        : QStringLiteral("%1, %2").arg(relayText(suspect.relay), relayText(suspect.other));
    return { sheetTime(suspect.found), devices, suspectReason(suspect), suspect.dismissedBy,
        sheetTime(suspect.dismissedAt), suspect.dismissalNote };
}

} // namespace

std::vector<std::pair<QString, QString>> CheckSheet::headerBlock() const
{
    const QString drawing = header.revision.isEmpty()
        ? header.drawing
        : QStringLiteral("%1（改訂 %2）").arg(header.drawing, header.revision);
    return {
        { QStringLiteral("工事・機械"), header.project },
        { QStringLiteral("客先"), header.customer },
        { QStringLiteral("図面番号"), drawing },
        { QStringLiteral("I/Oリスト"),
            listFile.isEmpty() ? QStringLiteral("（保存されていない表）") : listFile },
        { QStringLiteral("リストのSHA-256"), listDigest },
        { QStringLiteral("PLC機種"), plcModel },
        { QStringLiteral("PLCアドレス"), header.plcAddress },
        { QStringLiteral("チェック開始"), started },
        { QStringLiteral("最終変更"), lastChange },
        { QStringLiteral("確認者"), inspector },
        { QStringLiteral("集計"),
            checkSummaryText(summary) + QStringLiteral("（計 %1）").arg(summary.total()) },
        { QStringLiteral("報告書番号"), reportNumber },
        { QStringLiteral("印刷日"), printed },
        { QStringLiteral("SHA-256"), fingerprint },
    };
}

QStringList CheckSheet::columnTitles() const
{
    return withDetails(QStringList { QStringLiteral("デバイス"), QStringLiteral("コメント"),
                           QStringLiteral("最初のON"), QStringLiteral("最初のOFF"),
                           QStringLiteral("変化回数"), QStringLiteral("結果"), QStringLiteral("メモ"),
                           QStringLiteral("記入者"), QStringLiteral("記入日時"), QStringLiteral("疑い") },
        detailColumns,
        std::array<QString, 4> {
            QStringLiteral("種別"), QStringLiteral("端子"), QStringLiteral("図面"), QStringLiteral("盤") });
}

std::vector<double> CheckSheet::columnWidths(
    std::vector<double> withoutDetails, const std::array<double, 4> &details) const
{
    return withDetails(std::move(withoutDetails), detailColumns, details);
}

QStringList CheckSheet::changeColumnTitles()
{
    return { QStringLiteral("改訂"), QStringLiteral("日時"), QStringLiteral("ファイル"),
        QStringLiteral("種類"), QStringLiteral("デバイス"), QStringLiteral("内容"), QStringLiteral("現在") };
}

QStringList CheckSheet::changeFields(const ChangeRow &row)
{
    return { row.revision, row.time, row.source, row.kind, row.device, row.change, row.result };
}

QStringList CheckSheet::edgeColumnTitles()
{
    return { QStringLiteral("時刻"), QStringLiteral("デバイス"), QStringLiteral("変化"),
        QStringLiteral("コメント") };
}

QStringList CheckSheet::suspectColumnTitles()
{
    return { QStringLiteral("発見日時"), QStringLiteral("デバイス"), QStringLiteral("疑い"),
        QStringLiteral("取消者"), QStringLiteral("取消日時"), QStringLiteral("取消の理由") };
}

QStringList CheckSheet::outputColumnTitles()
{
    return { QStringLiteral("日時"), QStringLiteral("デバイス"), QStringLiteral("コメント"),
        QStringLiteral("操作"), QStringLiteral("操作者"), QStringLiteral("読み戻し"),
        QStringLiteral("2 秒以内に変化した入力") };
}

QStringList CheckSheet::outputFields(const OutputRow &row)
{
    return { row.time, row.device, row.comment, row.action, row.who, row.readBack, row.feedback };
}

QStringList CheckSheet::suspectFields(const SuspectRow &row)
{
    return { row.found, row.devices, row.reason, row.dismissedBy, row.dismissedAt, row.dismissalNote };
}

QStringList CheckSheet::fields(const Row &row) const
{
    return withDetails(QStringList { row.device, row.comment, row.firstOn, row.firstOff, row.edges,
                           row.result, row.note, row.markedBy, row.markedAt, row.suspects },
        detailColumns,
        std::array<QString, 4> {
            row.details.type, row.details.terminal, row.details.drawing, row.details.panel });
}

QString CheckSheet::edgesNote() const
{
    const QLocale c = QLocale::c();
    if (edgesSeen <= edges.size())
        return QStringLiteral("記録された変化 %1 件").arg(c.toString(qulonglong(edges.size())));
    return QStringLiteral("記録された変化 %1 件のうち新しい %2 件")
        .arg(c.toString(qulonglong(edgesSeen)), c.toString(qulonglong(edges.size())));
}

CheckSheet checkSheet(const CheckState &state, qint64 printed, SheetEdges edges)
{
    CheckSheet sheet;
    sheet.listFile = QFileInfo(state.listFile).fileName();
    sheet.header = state.header;
    sheet.printed = sheetTime(printed);
    sheet.plcModel = state.plcModel;
    sheet.started = sheetTime(state.started);
    sheet.lastChange = sheetTime(state.lastChange);
    sheet.inspector = state.inspector;
    sheet.summary = state.summary();
    sheet.fingerprint = checkFingerprint(state);
    sheet.reportNumber
        = QStringLiteral("IOC-%1-%2")
              .arg(QDateTime::fromMSecsSinceEpoch(state.started).toString(QStringLiteral("yyyyMMdd-hhmmss")),
                  sheet.fingerprint.left(8).toUpper());
    sheet.edgesSeen = state.edgesSeen;
    sheet.rows.reserve(state.listed().size());
    for (const DeviceCheck &device : state.listed()) {
        sheet.rows.push_back(sheetRow(device));
        const IoDetails &details = device.details;
        for (const auto &[column, text] : { std::pair { 0, &details.type }, { 1, &details.terminal },
                 { 2, &details.drawing }, { 3, &details.panel } })
            sheet.detailColumns[std::size_t(column)]
                = sheet.detailColumns[std::size_t(column)] || !text->isEmpty();
    }
    addChanges(sheet, state);
    addOutputs(sheet, state);
    // Beside each device, the suspects that name it.
    QHash<RelayNumber, QStringList> suspectsOf;
    for (const Suspect &suspect : state.suspects()) {
        sheet.suspects.push_back(sheetSuspect(suspect));
        const QString text = suspect.dismissed() ? suspectReason(suspect) + QStringLiteral("（取消）")
                                                 : suspectReason(suspect);
        suspectsOf[suspect.relay] << text;
        if (suspect.other >= 0)
            suspectsOf[suspect.other] << text;
    }
    for (std::size_t device = 0; device < sheet.rows.size(); ++device)
        sheet.rows[device].suspects
            = suspectsOf.value(state.listed()[device].relay).join(QStringLiteral(" / "));
    if (edges == SheetEdges::Left)
        return sheet;
    sheet.edges.reserve(state.edges().size());
    for (const CheckEdge &edge : state.edges()) {
        const DeviceCheck *device = state.device(edge.relay);
        sheet.edges.push_back({ sheetTime(edge.time), relayText(edge.relay),
            edge.on ? QStringLiteral("ON") : QStringLiteral("OFF"), device ? device->comment : QString() });
    }
    return sheet;
}

QString listFileDigest(const QString &listFile)
{
    QFile file(listFile);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (listFile.isEmpty() || !file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

std::optional<SheetFormat> sheetFormatOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"xlsx")
        return SheetFormat::Workbook;
    if (suffix == u"pdf")
        return SheetFormat::Pdf;
    return std::nullopt;
}

void writeCheckSheet(const QString &fileName, const CheckState &state)
{
    const std::optional<SheetFormat> format = sheetFormatOf(fileName);
    const auto failure = [&](const QString &reason) {
        return FileCreateError(QStringLiteral("ファイル \"%1\" を作成できません。 %2")
                                   .arg(QDir::toNativeSeparators(fileName), reason));
    };
    if (!format)
        throw failure(QStringLiteral("拡張子は .xlsx か .pdf にしてください。"));
    // The writers fill the new file by its name; it replaces the old one once on disk.
    CheckSheet sheet = checkSheet(state, QDateTime::currentMSecsSinceEpoch(),
        *format == SheetFormat::Workbook ? SheetEdges::Listed : SheetEdges::Left);
    sheet.listDigest = listFileDigest(state.listFile);
    const auto write = [&](int, const QString &part) {
        return *format == SheetFormat::Workbook ? writeWorkbook(part, sheet) : writePdf(part, sheet);
    };
    if (const std::optional<QString> reason = replaceFile(fileName, write))
        throw failure(*reason);
}

} // namespace orvanel
