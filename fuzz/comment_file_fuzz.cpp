// The comment file reader fed any bytes (with any byte-order mark or none), and what it
// reads saved and read back.
//
// Checked for every input:
// - the text ends at its first NUL, and the rows hold no line break and no comma in a
//   device text;
// - a row limit refuses exactly the texts with more lines than it allows;
// - the table is the rows, its row count one more (two for no rows);
// - saving the table and reading the file back gives the same table, and saving that
//   gives the same bytes: the table survives a save and a load.
#include "FuzzSupport.h"
#include "comments/CommentFile.h"
#include "comments/CommentTable.h"

using namespace orvanel;

namespace {

void checkRows(const std::vector<CommentRow> &rows)
{
    for (const CommentRow &row : rows) {
        FUZZ_CHECK(!row.device.contains(u',') && !row.device.contains(u'\r') && !row.device.contains(u'\n'));
        FUZZ_CHECK(!row.comment.contains(u'\r') && !row.comment.contains(u'\n'));
    }
}

void checkLimit(QStringView text, const std::vector<CommentRow> &rows)
{
    for (const std::size_t limit : { std::size_t(0), rows.size() / 2, rows.size() - 1, rows.size() }) {
        if (limit > rows.size())
            continue; // rows.size() - 1 for no rows
        const std::optional<std::vector<CommentRow>> limited = splitCommentLines(text, limit);
        FUZZ_CHECK(limited.has_value() == (limit == rows.size()));
    }
}

void checkTable(const CommentTable &table, const std::vector<CommentRow> &rows)
{
    FUZZ_CHECK(table.rowCount() == (rows.empty() ? 2 : int(rows.size()) + 1));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        FUZZ_CHECK(table.cell(0, int(i) + 1) == rows[i].device);
        FUZZ_CHECK(table.cell(1, int(i) + 1) == rows[i].comment);
    }
}

// Saving writes code page 932, which lacks some characters: the first save may change
// texts, a second one must not.
void checkSavedFileReadsBack(const CommentTable &table)
{
    const QByteArray saved = encodeCommentFile(table);
    // A first text beginning with U+F8F3 U+F8F2 (or the reverse) is saved as the bytes
    // FF FE (FE FF), which a reader must take for a byte-order mark: the format cannot
    // tell them apart.
    if (saved.startsWith("\xFF\xFE") || saved.startsWith("\xFE\xFF"))
        return;
    const std::optional<std::vector<CommentRow>> rows
        = splitCommentLines(decodeCommentFile(saved), CommentTable::kMaxTableRows);
    FUZZ_CHECK(rows.has_value());
    FUZZ_CHECK(rows->size() == std::size_t(table.rowCount() - 1));
    CommentTable reread;
    fillCommentTable(reread, *rows);
    FUZZ_CHECK(reread.rowCount() == table.rowCount());
    FUZZ_CHECK(encodeCommentFile(reread) == saved);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The table is a Qt model.
    startQtApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = decodeCommentFile(QByteArrayView(data, qsizetype(size)));
    FUZZ_CHECK(!text.contains(QChar(u'\0')));
    const std::optional<std::vector<CommentRow>> rows = splitCommentLines(text, CommentTable::kMaxTableRows);
    FUZZ_CHECK(rows.has_value());
    checkRows(*rows);
    checkLimit(text, *rows);

    CommentTable table;
    fillCommentTable(table, *rows);
    checkTable(table, *rows);
    checkSavedFileReadsBack(table);
    return 0;
}
