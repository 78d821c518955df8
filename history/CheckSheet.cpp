/*
 * Turns a check's state into the texts of its sign-off sheet and writes them as a workbook or a
 * PDF. checkSheet() fills one CheckSheet from a const CheckState through the helpers above it, so
 * the writers only lay out finished strings. The fingerprint has to be set before the report
 * number and addChanges(), which both read it. detailColumns, gathered while the rows are made,
 * then decides which optional columns appear in titles, fields and widths alike. writeCheckSheet()
 * picks the format from the extension, builds the sheet once and passes it to a writer through
 * replaceFile().
 */
#include "history/CheckSheet.h"

#include "core/Errors.h"
#include "core/WholeFile.h"
#include "history/CheckJournal.h"
#include "history/PdfSheet.h"
#include "history/WorkbookSheet.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

namespace orvanel {

namespace {

// A negative time stands for "not yet" or "none" and prints as a blank cell, so callers pass unset
// times without a test of their own. Other times print in the computer's local time.
QString sheetTime(qint64 time)
{
    return time < 0 ? QString()
                    : QDateTime::fromMSecsSinceEpoch(time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The columns without details, and after the comment those of the details printed.
template <class List, class Value>
List withDetails(List columns, const std::array<bool, 4> &printed, const std::array<Value, 4> &details)
{
    // Device and comment stay in front, so the list needs at least two entries.
    auto at = columns.begin() + 2;
    // insert() may move the storage, so the position is taken anew from its result, one past the
    // new entry, which also keeps the details in order. With type and drawing printed, type lands
    // at index 2, drawing at 3, and the old third column moves to 4.
    for (std::size_t column = 0; column < printed.size(); ++column)
        if (printed[column])
            at = columns.insert(at, details[column]) + 1;
    return columns;
}

// Unchecked gets its own wording on the sheet; the other results use the shared resultText().
QString sheetResult(CheckResult result)
{
    return result == CheckResult::Unchecked ? QStringLiteral("未確認") : resultText(result);
}

// A device held and then seen both ways is 済, and its note says so in order: the hold is
// never printed as if it still stood.
QString heldThenDone(const DeviceCheck &device)
{
    // After a revision set the device back, the re-check's edges are the ones that count, not the
    // first ones. It counts as done at the later of ON and OFF, when the second of the two was
    // seen.
    const bool rechecked = device.recheck.since >= 0;
    const qint64 done = std::max(rechecked ? device.recheck.firstOn : device.firstOn,
        rechecked ? device.recheck.firstOff : device.firstOff);
    // The three texts go in by one arg() call, so a "%1" typed into a name or note is not taken
    // for a placeholder.
    const QString held = QStringLiteral("保留 %1 %2: %3")
                             .arg(sheetTime(device.mark.when), device.mark.who, device.mark.note)
                             .trimmed();
    const QString seen = QStringLiteral("済 %1").arg(sheetTime(done));
    // A hold and a completion at the same millisecond print with the hold first.
    return done >= device.mark.when ? held + QStringLiteral(" → ") + seen
                                    : seen + QStringLiteral(" → ") + held;
}

// Names the source of each edge only when the two differ; when both came from the PC or both from
// the field, one word covers them.
QString seenHow(bool onInverted, bool offInverted)
{
    if (onInverted && offInverted)
        return QStringLiteral("PCの反転");
    if (onInverted)
        return QStringLiteral("ONはPCの反転、OFFは現場");
    if (offInverted)
        return QStringLiteral("ONは現場、OFFはPCの反転");
    return QStringLiteral("現場");
}

// A mark of kind None in the history is a mark taken back, so it prints as 印の取消 instead of being
// skipped. trimmed() drops the space left at the end when nobody is named.
QString markStep(const DeviceMark &mark)
{
    const QString kind = mark.kind == MarkKind::None ? QStringLiteral("印の取消") : markText(mark.kind);
    QString step = QStringLiteral("%1 %2 %3").arg(kind, sheetTime(mark.when), mark.who).trimmed();
    if (!mark.note.isEmpty())
        step += QStringLiteral("「%1」").arg(mark.note);
    return step;
}

// The device's steps in time order: the marks, a revision's set-back, and each time it was
// seen both ways, in the field or by the PC's 反転.
QString deviceHistory(const DeviceCheck &device)
{
    // Steps are gathered by source, not by time, and each keeps its time beside its text so that
    // the sort below need not read the text.
    std::vector<std::pair<qint64, QString>> steps;
    for (const DeviceMark &mark : device.marks)
        steps.emplace_back(mark.when, markStep(mark));
    // Adds a step only when both edges were seen, at the later of the two: ON at 1000 and OFF at
    // 4000 give one step at 4000. The bits pick out of byInversion which of these two edges the PC
    // wrote.
    const auto seen = [&](qint64 on, qint64 off, int onBit, int offBit) {
        if (on >= 0 && off >= 0)
            steps.emplace_back(std::max(on, off),
                QStringLiteral("済 %1（%2）")
                    .arg(sheetTime(std::max(on, off)),
                        seenHow((device.byInversion & onBit) != 0, (device.byInversion & offBit) != 0)));
    };
    seen(device.firstOn, device.firstOff, FirstOnInverted, FirstOffInverted);
    // The first completion above stays in the history even when a revision set the device back;
    // the re-check adds its own steps and does not replace it.
    if (device.recheck.since >= 0) {
        steps.emplace_back(device.recheck.since,
            QStringLiteral("要再確認 %1（%2）").arg(sheetTime(device.recheck.since), device.recheck.reason));
        seen(device.recheck.firstOn, device.recheck.firstOff, RecheckOnInverted, RecheckOffInverted);
    }
    // Only times are compared, and the stable sort keeps steps of equal time in the order added:
    // marks, first completion, set-back, then the re-check's completion.
    std::stable_sort(
        steps.begin(), steps.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList texts;
    for (const auto &step : steps)
        texts << step.second;
    return texts.join(QStringLiteral(" → "));
}

// The workbook's columns the printed table leaves out, which the history holds: メモ, 記入者,
// 記入日時 and 確認方法.
QStringList printedOf(QStringList columns, const std::array<bool, 4> &details)
{
    // Without details the note is at index 6, and each printed detail moves it one to the right.
    // With two details there are 14 columns: index 12 (確認方法) goes first, then 8 to 10 (メモ, 記入者,
    // 記入日時), which leaves 10. These positions follow the order in columnTitles() and fields(); a
    // column added or moved there needs a change here too.
    const qsizetype note = 6 + qsizetype(std::count(details.begin(), details.end(), true));
    columns.remove(columns.size() - 2);
    columns.remove(note, 3);
    return columns;
}

// The row is filled by position, so the values must keep the order of CheckSheet::Row's members.
// The suspects stay empty here, because checkSheet() fills them in once it has gone through all
// suspects.
CheckSheet::Row sheetRow(const DeviceCheck &device)
{
    const CheckResult result = device.result();
    // An unmarked device that waits for its re-check shows the revision's reason, a held device
    // that is now done shows both steps in order, and any other shows its mark's note.
    const QString note = device.mark.kind == MarkKind::None && device.recheck.pending()
        ? device.recheck.reason
        : device.mark.kind == MarkKind::OnHold && result == CheckResult::Done ? heldThenDone(device)
                                                                              : device.mark.note;
    // How the device was seen is printed only for a result of Done; for other results the method
    // stays blank.
    const auto [onInverted, offInverted] = device.doneByInversion();
    return { relayText(device.relay), device.comment, device.details, sheetTime(device.firstOn),
        sheetTime(device.firstOff), QString::number(device.edges), sheetResult(result), note, device.mark.who,
        sheetTime(device.mark.when), {}, result,
        result == CheckResult::Done ? seenHow(onInverted, offInverted) : QString(), deviceHistory(device) };
}

// Rounds to the nearest second before choosing the units, so 59,500 ms becomes "1 分 0 秒" and not
// "60 秒". From an hour up the seconds are dropped: 3,725 s prints as "1 時間 2 分".
QString durationText(qint64 milliseconds)
{
    const qint64 seconds = (milliseconds + 500) / 1000;
    if (seconds < 60)
        return QStringLiteral("%1 秒").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 分 %2 秒").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1 時間 %2 分").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

void addOutages(CheckSheet &sheet, const CheckState &state)
{
    // Summed in milliseconds and rounded once, so the total can differ from the sum of the rows:
    // two outages of 400 ms each print "0 秒", and their total "1 秒".
    qint64 total = 0;
    for (const LinkOutage &outage : state.outages()) {
        const bool back = outage.back >= 0;
        // An outage that has not ended has no length. It counts in the number of outages but adds
        // nothing to the total, and its row says 復帰なし.
        if (back)
            total += outage.back - outage.lost;
        sheet.outages.push_back({ sheetTime(outage.lost), sheetTime(outage.back),
            back ? durationText(outage.back - outage.lost) : QStringLiteral("復帰なし"), outage.reason });
    }
    sheet.outagesSummary = sheet.outages.empty()
        ? QStringLiteral("なし")
        : QStringLiteral("%1 回（計 %2）").arg(sheet.outages.size()).arg(durationText(total));
}

// The PLC's own answer ("KV-7500（?K 55）") first: the list entry is only what was chosen.
QString plcModelText(const CheckState &state)
{
    // Without an answer from the PLC, the chosen model is all there is to show.
    if (state.plcAnswer.isEmpty())
        return state.plcModel;
    // The opening bracket is part of the comparison so that a shorter model name does not pass as
    // a match: "KV-75" chosen against "KV-7500（?K 55）" prints both, while "KV-7500" prints the
    // answer alone.
    if (state.plcModel.isEmpty() || state.plcAnswer.startsWith(state.plcModel + u'（'))
        return state.plcAnswer;
    return QStringLiteral("%1　選択した機種: %2").arg(state.plcAnswer, state.plcModel);
}

QString rhythmText(const ReadRhythmKept &rhythm)
{
    // A negative sure pulse means that no rhythm was measured, so the period is not printed
    // either.
    if (rhythm.surePulse < 0)
        return QStringLiteral("測定なし");
    return QStringLiteral("%1 ms（確実に捉えるパルス幅 %2 ms 以上）")
        .arg(rhythm.period)
        .arg(rhythm.surePulse);
}

// The total comes from edgesSeen, while the changed devices and the busiest one are looked for
// among the listed devices only. Numbers are written in the C locale, so the text does not vary
// with the computer's settings.
QString recordSummaryText(const CheckState &state)
{
    const QLocale c = QLocale::c();
    const DeviceCheck *most = nullptr;
    int changed = 0;
    for (const DeviceCheck &device : state.listed()) {
        changed += device.edges > 0 ? 1 : 0;
        // The strict comparison keeps the first device in list order when several share the
        // highest count.
        if (device.edges > 0 && (most == nullptr || device.edges > most->edges))
            most = &device;
    }
    QString text = QStringLiteral("変化 %1 回　変化したデバイス %2 / %3")
                       .arg(c.toString(qulonglong(state.edgesSeen)))
                       .arg(changed)
                       .arg(state.listed().size());
    if (most != nullptr)
        text += QStringLiteral("　最多 %1 の %2 回").arg(relayText(most->relay), c.toString(most->edges));
    return text;
}

// The revisions since the newest sheet made of other data than this one's: a sheet made
// again of the same data (the PDF after the workbook) shows the same changes.
void addChanges(CheckSheet &sheet, const CheckState &state)
{
    // Walks back from the newest sheet past those with this sheet's fingerprint. With sheets A at
    // 9:00, B at 10:00 and B at 10:05, a new sheet of data B lists the changes since 9:00. If no
    // sheet differs, -1 remains and the imports count from the start of the check.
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
        // An import at the very time of that sheet counts as already shown by it.
        if (import.time <= since)
            continue;
        for (const ListChange &change : import.changes) {
            // A device can still be known after a revision removed it from the list. Listed
            // devices come first, so an index below their number means that it is still listed;
            // otherwise the 現在 column stays blank.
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
        // Being overridden is tested before the value, so such a write shows overriddenText()
        // whatever was read back.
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
    // A negative other relay means that the suspect concerns one device alone.
    const QString devices = suspect.other < 0
        ? relayText(suspect.relay)
        : QStringLiteral("%1, %2").arg(relayText(suspect.relay), relayText(suspect.other));
    return { sheetTime(suspect.found), devices, suspectReason(suspect), suspect.dismissedBy,
        sheetTime(suspect.dismissedAt), suspect.dismissalNote };
}

} // namespace

// The order of the pairs is the order of the printed block. Values may be empty, since each label
// is given in any case.
std::vector<std::pair<QString, QString>> CheckSheet::headerBlock() const
{
    // The revision shares the drawing's line: "D-12" with revision "B" prints as "D-12（改訂 B）".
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
        { QStringLiteral("記録"), recordSummary },
        { QStringLiteral("読み出し周期"), rhythm },
        { QStringLiteral("通信断"), outagesSummary },
        { QStringLiteral("報告書番号"), reportNumber },
        { QStringLiteral("印刷日"), printed },
        { QStringLiteral("SHA-256"), fingerprint },
    };
}

// Sets the column order for the whole device table. fields() must list its texts in the same
// order, printedOf() removes columns by their position in it, and columnWidths() expects its
// widths in it too.
QStringList CheckSheet::columnTitles() const
{
    return withDetails(
        QStringList { QStringLiteral("デバイス"), QStringLiteral("コメント"), QStringLiteral("最初のON"),
            QStringLiteral("最初のOFF"), QStringLiteral("変化回数"), QStringLiteral("結果"),
            QStringLiteral("メモ"), QStringLiteral("記入者"), QStringLiteral("記入日時"),
            QStringLiteral("疑い"), QStringLiteral("確認方法"), QStringLiteral("経緯") },
        detailColumns,
        std::array<QString, 4> {
            QStringLiteral("種別"), QStringLiteral("端子"), QStringLiteral("図面"), QStringLiteral("盤") });
}

// Pass one width for each of the twelve columns that columnTitles() has without details. The same
// detailColumns decide what is inserted, so widths and titles stay in step.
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

// Same order as changeColumnTitles(); the two must be changed together, as must the other pairs of
// titles and fields below.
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

// The overridden flag is not a column; it stays in the row for code that needs it as a value and
// not as text.
QStringList CheckSheet::outputFields(const OutputRow &row)
{
    return { row.time, row.device, row.comment, row.action, row.who, row.readBack, row.feedback };
}

QStringList CheckSheet::suspectFields(const SuspectRow &row)
{
    return { row.found, row.devices, row.reason, row.dismissedBy, row.dismissedAt, row.dismissalNote };
}

// Takes the details from the row but the choice of columns from the sheet, so a device without a
// terminal still gets an empty cell when another device has one. The outcome is left out, as its
// text is already in the result.
QStringList CheckSheet::fields(const Row &row) const
{
    return withDetails(
        QStringList { row.device, row.comment, row.firstOn, row.firstOff, row.edges, row.result, row.note,
            row.markedBy, row.markedAt, row.suspects, row.method, row.history },
        detailColumns,
        std::array<QString, 4> {
            row.details.type, row.details.terminal, row.details.drawing, row.details.panel });
}

// Titles and fields pass through the same printedOf(), which keeps each text under its title.
QStringList CheckSheet::printedTitles() const
{
    return printedOf(columnTitles(), detailColumns);
}

QStringList CheckSheet::printedFields(const Row &row) const
{
    return printedOf(fields(row), detailColumns);
}

QStringList CheckSheet::outageColumnTitles()
{
    return { QStringLiteral("通信断"), QStringLiteral("復帰"), QStringLiteral("時間"),
        QStringLiteral("理由") };
}

QStringList CheckSheet::outageFields(const OutageRow &row)
{
    return { row.lost, row.back, row.duration, row.reason };
}

// Meant for a sheet made with SheetEdges::Listed, since it counts the rows in edges. With 5000
// edges seen and 2000 kept it says that the newest 2000 of 5000 are listed; when none were dropped
// it gives one number.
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
    sheet.listDigest = state.listDigest;
    sheet.plcModel = plcModelText(state);
    sheet.rhythm = rhythmText(state.rhythm);
    sheet.recordSummary = recordSummaryText(state);
    sheet.started = sheetTime(state.started);
    sheet.lastChange = sheetTime(state.lastChange);
    sheet.inspector = state.inspector;
    sheet.summary = state.summary();
    // Taken from the data before the report number and addChanges() use it.
    sheet.fingerprint = checkFingerprint(state);
    // Made of the check's start and the first eight hex digits of the fingerprint, so a workbook
    // and a PDF of the same data carry the same number, and changed data gives another.
    sheet.reportNumber
        = QStringLiteral("IOC-%1-%2")
              .arg(QDateTime::fromMSecsSinceEpoch(state.started).toString(QStringLiteral("yyyyMMdd-hhmmss")),
                  sheet.fingerprint.left(8).toUpper());
    sheet.edgesSeen = state.edgesSeen;
    sheet.rows.reserve(state.listed().size());
    // Rows are added in the order of state.listed(), which the suspects' loop below relies on to
    // match them by index.
    for (const DeviceCheck &device : state.listed()) {
        sheet.rows.push_back(sheetRow(device));
        const IoDetails &details = device.details;
        // The numbers are the places in detailColumns and must agree with the order type,
        // terminal, drawing, panel used in columnTitles() and fields(). One device with a text is
        // enough to show the column for all.
        for (const auto &[column, text] : { std::pair { 0, &details.type }, { 1, &details.terminal },
                 { 2, &details.drawing }, { 3, &details.panel } })
            sheet.detailColumns[std::size_t(column)]
                = sheet.detailColumns[std::size_t(column)] || !text->isEmpty();
    }
    addChanges(sheet, state);
    addOutages(sheet, state);
    addOutputs(sheet, state);
    // Beside each device, the suspects that name it.
    QHash<RelayNumber, QStringList> suspectsOf;
    for (const Suspect &suspect : state.suspects()) {
        sheet.suspects.push_back(sheetSuspect(suspect));
        const QString text = suspect.dismissed() ? suspectReason(suspect) + QStringLiteral("（取消）")
                                                 : suspectReason(suspect);
        // A suspect about two devices is noted beside both. Dismissed ones stay, marked （取消）, so
        // the table does not hide that they were raised.
        suspectsOf[suspect.relay] << text;
        if (suspect.other >= 0)
            suspectsOf[suspect.other] << text;
    }
    // value() gives an empty list for a device without suspects, and joining that leaves the cell
    // blank.
    for (std::size_t device = 0; device < sheet.rows.size(); ++device)
        sheet.rows[device].suspects
            = suspectsOf.value(state.listed()[device].relay).join(QStringLiteral(" / "));
    // The edge rows can be many, so they are made only on request; edgesSeen is set either way.
    if (edges == SheetEdges::Left)
        return sheet;
    sheet.edges.reserve(state.edges().size());
    for (const CheckEdge &edge : state.edges()) {
        // An edge may belong to a relay the state has no device for; its comment is then blank.
        const DeviceCheck *device = state.device(edge.relay);
        sheet.edges.push_back({ sheetTime(edge.time), relayText(edge.relay),
            edge.on ? QStringLiteral("ON") : QStringLiteral("OFF"), device ? device->comment : QString() });
    }
    return sheet;
}

// Only the part after the last dot counts, so "check.v2.PDF" is a PDF. A name without an extension
// gives nothing.
std::optional<SheetFormat> sheetFormatOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"xlsx")
        return SheetFormat::Workbook;
    if (suffix == u"pdf")
        return SheetFormat::Pdf;
    return std::nullopt;
}

// The state is const here, so the sheet made is not entered in state.sheets(), which addChanges()
// reads for the next one; that is left to the caller.
void writeCheckSheet(const QString &fileName, const CheckState &state)
{
    const std::optional<SheetFormat> format = sheetFormatOf(fileName);
    // Builds the error but does not throw it, so that each throw stands visibly at its own place.
    const auto failure = [&](const QString &reason) {
        return FileCreateError(QStringLiteral("ファイル \"%1\" を作成できません。 %2")
                                   .arg(QDir::toNativeSeparators(fileName), reason));
    };
    // Checked before the sheet is built, so a wrong extension fails without any work and without
    // touching a file.
    if (!format)
        throw failure(QStringLiteral("拡張子は .xlsx か .pdf にしてください。"));
    // The writers fill the new file by its name; it replaces the old one once on disk.
    CheckSheet sheet = checkSheet(state, QDateTime::currentMSecsSinceEpoch(),
        *format == SheetFormat::Workbook ? SheetEdges::Listed : SheetEdges::Left);
    // The format comes from the name the user gave, not from the part file's name, which need not
    // end in the same extension.
    const auto write = [&](int, const QString &part) {
        return *format == SheetFormat::Workbook ? writeWorkbook(part, sheet) : writePdf(part, sheet);
    };
    // A returned reason means failure and becomes the exception; no value means that the file was
    // replaced.
    if (const std::optional<QString> reason = replaceFile(fileName, write))
        throw failure(*reason);
}

} // namespace orvanel
