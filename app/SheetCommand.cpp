/*
 * Writes a check sheet either for a comment file, through the check kept for it, or straight from
 * a check file. The first way puts the comment file's present device list into the state before
 * writing; the second writes the state as it was read. Both end in writeSheet, and an AppError
 * becomes a line on err and a nonzero status.
 */
#include "app/SheetCommand.h"

#include "comments/CommentFile.h"
#include "comments/CommentTable.h"
#include "core/Errors.h"
#include "core/SettingsPath.h"
#include "history/CheckSheet.h"
#include "history/CheckStore.h"
#include "history/HistoryRecorder.h"
#include "run/IoList.h"

#include <QDateTime>
#include <QTextStream>

namespace orvanel {

namespace {

int writeSheet(const CheckState &state, const QString &sheetFile, QTextStream &out)
{
    writeCheckSheet(sheetFile, state);
    out << QStringLiteral("wrote %1").arg(sheetFile) << Qt::endl;
    return 0;
}

} // namespace

int writeCheckSheetOf(
    const QString &commentFile, const QString &sheetFile, QTextStream &out, QTextStream &err)
{
    CommentTable table;
    QString digest;
    // Has its own try block, so that an unreadable comment file returns 2 and later failures
    // return 1.
    try {
        digest = readCommentFile(table, commentFile);
    } catch (const AppError &error) {
        err << error.message() << Qt::endl;
        return 2;
    }
    try {
        std::optional<CheckState> kept
            = CheckStore(HistoryFolders::in(dataFolderPath()).checks).read(commentFile);
        if (!kept)
            err << QStringLiteral("No check is kept for %1 yet: every device shows as unchecked.")
                       .arg(commentFile)
                << Qt::endl;
        CheckState state = kept.value_or(CheckState {});
        if (!kept) {
            // A new state needs its times before setList, which is given lastChange.
            state.listFile = commentFile;
            state.started = QDateTime::currentMSecsSinceEpoch();
            state.lastChange = state.started;
        }
        // A kept check passes its own last change, not the current time, so printing a sheet does
        // not count as a change.
        state.setList(listedDevices(ioListRows(table), kLastRelayOfAnyModel), state.lastChange);
        // A check of an earlier version kept no digest: the file as read now stands for it.
        if (state.listDigest.isEmpty())
            state.listDigest = digest;
        return writeSheet(state, sheetFile, out);
    } catch (const AppError &error) {
        err << error.message() << Qt::endl;
        return 1;
    }
}

int writeCheckSheetOfCheckFile(
    const QString &checkFile, const QString &sheetFile, QTextStream &out, QTextStream &err)
{
    try {
        const std::optional<CheckRead> read = readCheckPath(checkFile);
        if (!read)
            throw FileOpenError(QStringLiteral("ファイル %1 は開けません。").arg(checkFile));
        return writeSheet(read->state, sheetFile, out);
    } catch (const AppError &error) {
        err << error.message() << Qt::endl;
        return 1;
    }
}

} // namespace orvanel
