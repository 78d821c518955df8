#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace orvanel {

class CommentTable;

// The comment file: one line per table row, device "," comment, no quoting. Read with a
// byte-order mark (UTF-8, UTF-16 LE or BE) or else in code page 932; written in code
// page 932 without a mark, every line ending with CR LF.

// A comment file larger than this is refused before it is read.
inline constexpr qint64 kMaxCommentFileBytes = qint64 { 64 } * 1024 * 1024;

inline constexpr char16_t kCommentFileFilter[] = u"CSVファイル (*.csv)|*.csv|テキストファイル (*.txt)|*.txt";

struct CommentRow {
    QString device;
    QString comment;
};

// The file's text, without its byte-order mark, up to its first NUL character.
QString decodeCommentFile(QByteArrayView bytes);

// One row per line: CR LF, CR or LF end a line, and a break after the last line adds
// none. A line splits at its first comma; without one it is all comment. Nothing when
// the text holds more than maxRows lines.
std::optional<std::vector<CommentRow>> splitCommentLines(QStringView text, std::size_t maxRows);

// Rows 1 to N of the table become the rows; the row count becomes N + 1 (2 with row 1
// emptied when there are none). Cells beyond keep their texts, out of view. One undoable
// step.
void fillCommentTable(CommentTable &table, const std::vector<CommentRow> &rows);

// Every table row as "device,comment" CR LF, in code page 932.
QByteArray encodeCommentFile(const CommentTable &table);

// Fill the table from the file, or throw and leave it unchanged: FileOpenError when the
// file cannot be read, LimitError when it exceeds kMaxCommentFileBytes or
// CommentTable::kMaxTableRows lines. Returns the SHA-256 of the bytes read, in hex.
QString readCommentFile(CommentTable &table, const QString &fileName);
// Create or replace the file; FileCreateError leaves an old file as it was. Returns the
// SHA-256 of the bytes written, in hex.
QString saveCommentFile(const CommentTable &table, const QString &fileName);

// The folder both file dialogs open in: the name up to and with its last "/"; empty
// for a name without one.
QString fileFolder(const QString &fileName);
// The name with ".csv" appended when it has no dot after its last "/".
QString withDefaultExtension(const QString &fileName);
// A file (not a folder) of that name exists.
bool commentFileExists(const QString &fileName);

inline constexpr char16_t kOverwriteQuestion[] = u"すでにファイルが存在します．上書きしますか？";
// The start-up questions about the file of the previous run, three lines each.
QString reloadQuestion(const QString &fileName);
QString forgetQuestion(const QString &fileName);

} // namespace orvanel
