/*
 * Turns comment file bytes into table rows and back. Reading goes from bytes to text to rows and
 * touches the table last, so a failure in the earlier steps leaves it as it was. Writing joins the
 * table's rows into text and encodes that. Both directions return a hash of the raw file bytes, so
 * the value from a load can be compared with one from a save. The remaining functions work on file
 * names and build question texts.
 */
#include "comments/CommentFile.h"

#include "comments/CommentTable.h"
#include "core/AnsiCodePage.h"
#include "core/Errors.h"
#include "core/WholeFile.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QStringDecoder>

namespace orvanel {

namespace {

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString decodeUtf16(QByteArrayView bytes, QStringDecoder::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

CommentRow splitLine(QStringView line)
{
    const qsizetype comma = line.indexOf(u',');
    if (comma < 0)
        return { QString(), line.toString() };
    return { line.left(comma).toString(), line.mid(comma + 1).toString() };
}

} // namespace

QString decodeCommentFile(QByteArrayView bytes)
{
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.sliced(3));
    else if (bytes.startsWith("\xFF\xFE"))
        text = decodeUtf16(bytes.sliced(2), QStringDecoder::Utf16LE);
    else if (bytes.startsWith("\xFE\xFF"))
        text = decodeUtf16(bytes.sliced(2), QStringDecoder::Utf16BE);
    else
        text = fromAnsi(bytes);
    // Searched in the decoded text, since UTF-16 bytes hold zeros inside ordinary characters.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

std::optional<std::vector<CommentRow>> splitCommentLines(QStringView text, std::size_t maxRows)
{
    std::vector<CommentRow> rows;
    const QChar *position = text.data();
    const QChar *const end = position + text.size();
    while (position < end) {
        const QChar *lineEnd = position;
        while (lineEnd < end && *lineEnd != u'\r' && *lineEnd != u'\n')
            ++lineEnd;
        // Checked before the push, so exactly maxRows lines pass and one more gives nothing.
        if (rows.size() == maxRows)
            return std::nullopt;
        rows.push_back(splitLine(QStringView(position, lineEnd)));
        position = lineEnd;
        if (position < end) {
            // CR LF is one break, while a second CR LF right after it makes an empty row: "A,1",
            // CR LF, CR LF, "B" gives three rows, the last with B as its comment.
            const bool carriageReturn = *position == u'\r';
            ++position;
            if (carriageReturn && position < end && *position == u'\n')
                ++position;
        }
    }
    return rows;
}

void fillCommentTable(CommentTable &table, const std::vector<CommentRow> &rows)
{
    // Destroyed in reverse order: the reset ends first, then the edit closes and compares the
    // final row count with the one it began with.
    const CommentTable::UndoableEdit edit(table);
    const CommentTable::Reset reset(table);
    int row = 1;
    for (const CommentRow &line : rows) {
        table.setCell(0, row, line.device);
        table.setCell(1, row, line.comment);
        ++row;
    }
    if (rows.empty()) {
        table.setRowCount(2);
        table.setCell(0, 1, QString());
        table.setCell(1, 1, QString());
    } else {
        // row is now one past the last row written: three lines fill rows 1 to 3 and leave it at
        // 4, which counts the heading row too.
        table.setRowCount(row);
    }
}

QByteArray encodeCommentFile(const CommentTable &table)
{
    QString text;
    // Starts at 1 because row 0 holds the column headings. Rows in view without stored texts come
    // out as a lone comma.
    for (int row = 1; row < table.rowCount(); ++row) {
        text += table.cell(0, row);
        text += u',';
        text += table.cell(1, row);
        text += u"\r\n";
    }
    return toAnsi(text);
}

QString readCommentFile(CommentTable &table, const QString &fileName)
{
    const QByteArray bytes = readWholeFile(fileName, kMaxCommentFileBytes);
    const QString text = decodeCommentFile(bytes);
    std::optional<std::vector<CommentRow>> rows = splitCommentLines(text, CommentTable::kMaxTableRows);
    if (!rows)
        throw LimitError(QStringLiteral("ファイル ") + fileName
            + QStringLiteral(" は行が多すぎて読めません。上限は ")
            + QString::number(CommentTable::kMaxTableRows) + QStringLiteral(" 行です"));
    fillCommentTable(table, *rows);
    return sha256Hex(bytes);
}

QString saveCommentFile(const CommentTable &table, const QString &fileName)
{
    const QByteArray bytes = encodeCommentFile(table);
    writeWholeFile(fileName, bytes);
    return sha256Hex(bytes);
}

QString fileFolder(const QString &fileName)
{
    return fileName.left(fileName.lastIndexOf(u'/') + 1);
}

QString withDefaultExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // Comparing with the last slash keeps a dot in a folder name from counting: "a.b/c" gets
    // ".csv". With neither present both are -1, and the extension is added as well.
    if (dot > fileName.lastIndexOf(u'/'))
        return fileName;
    return fileName + QStringLiteral(".csv");
}

bool commentFileExists(const QString &fileName)
{
    return !fileName.isEmpty() && QFileInfo(fileName).isFile();
}

QString reloadQuestion(const QString &fileName)
{
    return QStringLiteral("前回終了時のコメントファイル\r") + fileName
        + QStringLiteral("\rを、読み込みますか？");
}

QString forgetQuestion(const QString &fileName)
{
    return QStringLiteral("前回終了時のコメントファイル名\r") + fileName
        + QStringLiteral("\rを、削除しますか？");
}

} // namespace orvanel
