/*
 * Checks reading a comment file into a CommentTable and saving it back. readCommentFile() works
 * out the encoding, splits the text into lines and each line at its first comma, and replaces the
 * rows in view; saveCommentFile() writes the rows as code page 932 with CR LF. Expected bytes come
 * from pythonEncode() or are spelled out. Further tests cover the limits on lines and bytes, the
 * refusal of bad files with the table kept as it was, and the helpers for file names and
 * questions.
 */
#include "comments/CommentFile.h"
#include "comments/CommentTable.h"
#include "core/Errors.h"
#include "support/PythonCodec.h"
#include "support/TempFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string_view>

namespace orvanel {
namespace {

using test::pythonEncode;
using namespace std::string_view_literals;

// A table as the loaded rows, row 1 first.
QStringList tableLines(const CommentTable &table)
{
    QStringList lines;
    // Row 0 is the header and does not come from the file.
    for (int row = 1; row < table.rowCount(); ++row)
        lines << table.cell(0, row) + u'|' + table.cell(1, row);
    return lines;
}

class CommentFileTest : public test::FileTest {
protected:
    CommentTable table;
};

// Written on the Windows side: Japanese texts, commas, blanks and quotes in comments,
// a line without a comma, empty rows.
const QString kWindowsText = QStringLiteral("0000,起動スイッチ\r\n"
                                            "0001,非常停止,ＥＭＧ,\"B接点\"\r\n"
                                            ",\r\n"
                                            " 0002 , ｺﾝﾍﾞｱ 前進 \r\n"
                                            "コメントだけの行\r\n"
                                            "\r\n"
                                            "0100,モーター①過負荷～＜確認＞　表示\r\n");

// Only the first comma separates device and comment; later commas, quotes and blanks stay in the
// text as they are. A line without a comma is all comment.
const QStringList kWindowsRows { QStringLiteral("0000|起動スイッチ"),
    QStringLiteral("0001|非常停止,ＥＭＧ,\"B接点\""), QStringLiteral("|"),
    QStringLiteral(" 0002 | ｺﾝﾍﾞｱ 前進 "), QStringLiteral("|コメントだけの行"), QStringLiteral("|"),
    QStringLiteral("0100|モーター①過負荷～＜確認＞　表示") };

// What the Windows PC writes back: every row "device,comment" CR LF.
const QString kSavedText = QStringLiteral("0000,起動スイッチ\r\n"
                                          "0001,非常停止,ＥＭＧ,\"B接点\"\r\n"
                                          ",\r\n"
                                          " 0002 , ｺﾝﾍﾞｱ 前進 \r\n"
                                          ",コメントだけの行\r\n"
                                          ",\r\n"
                                          "0100,モーター①過負荷～＜確認＞　表示\r\n");

struct EncodingCase {
    const char *codec;
    bool withMark; // a byte-order mark in front of the text
};

class CommentFileEncodings : public CommentFileTest, public ::testing::WithParamInterface<EncodingCase> { };

TEST_P(CommentFileEncodings, LoadsAndSavesBackAsWindowsWritesCodePage932)
{
    const QString text = (GetParam().withMark ? QString(QChar(0xFEFF)) : QString()) + kWindowsText;
    const QString fileName = writeFile(QStringLiteral("windows.csv"), pythonEncode(text, GetParam().codec));

    readCommentFile(table, fileName);
    EXPECT_EQ(tableLines(table), kWindowsRows);
    EXPECT_EQ(table.rowCount(), 8);

    saveCommentFile(table, fileName);
    // Whichever encoding was read, code page 932 without a mark is written. Rows that had no comma
    // in the file get one now.
    EXPECT_EQ(fileBytes(fileName), pythonEncode(kSavedText, QStringLiteral("cp932")));
}

INSTANTIATE_TEST_SUITE_P(Marks, CommentFileEncodings,
    ::testing::Values(EncodingCase { "cp932", false }, EncodingCase { "utf-8", true },
        EncodingCase { "utf-16-le", true }, EncodingCase { "utf-16-be", true }));

TEST_F(CommentFileTest, CharactersCodePage932LacksAreSavedAsItsSubstitute)
{
    table.setCell(0, 1, QStringLiteral("0500"));
    table.setCell(1, 1, QStringLiteral("Café 😀 温度"));
    // A new table has more rows than this; the empty ones would be saved too, each as a comma.
    table.setRowCount(2);
    const QString fileName = path(QStringLiteral("lacking.csv"));

    saveCommentFile(table, fileName);
    EXPECT_EQ(
        fileBytes(fileName), pythonEncode(QStringLiteral("0500,Café 😀 温度\r\n"), QStringLiteral("cp932")));
    // The same result as fixed bytes, so the check does not rest on the codec alone. The é and the
    // emoji become one question mark each, although the emoji takes two QChars.
    EXPECT_EQ(fileBytes(fileName), QByteArray("0500,Caf? ? \x89\xB7\x93\x78\r\n"));
}

TEST_F(CommentFileTest, BytesWindowsMapsAndIconvLacksComeBackUnchanged)
{
    // Single bytes 80, A0, FD to FF, and an IBM extension kanji that Windows writes in
    // its FA-FC form.
    const QByteArray windowsBytes("0001,\x80\xA0\xFD\xFE\xFF\r\n0002,\xFA\x40\xFB\x9C\r\n");
    const QString fileName = writeFile(QStringLiteral("extra.csv"), windowsBytes);

    readCommentFile(table, fileName);
    // The five single bytes become one character each, four of them in the private use area, which
    // lets saving find the same bytes again. In row 2 the pairs FA 40 and FB 9C make one character
    // each.
    EXPECT_EQ(table.cell(1, 1), QString::fromUtf16(u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3"));
    EXPECT_EQ(table.cell(1, 2), QString::fromUtf16(u"\u2170\u856B"));
    saveCommentFile(table, fileName);
    EXPECT_EQ(fileBytes(fileName), windowsBytes);
}

struct LineCase {
    // A view made with the sv suffix keeps its length, so the bytes after a NUL remain part of the
    // case.
    std::string_view bytes;
    QStringList rows;
};

class CommentFileLines : public CommentFileTest, public ::testing::WithParamInterface<LineCase> { };

TEST_P(CommentFileLines, SplitsAtEveryKindOfLineBreakAndEndsAtNul)
{
    const QByteArray bytes(GetParam().bytes.data(), qsizetype(GetParam().bytes.size()));
    readCommentFile(table, writeFile(QStringLiteral("lines.csv"), bytes));
    EXPECT_EQ(tableLines(table), GetParam().rows);
}

// The escape \000 ends after three octal digits, so in "b\0003,c" the 3 is text again. CR LF is
// one break, but LF CR is a lone LF and a lone CR with an empty line between them. A break at the
// very end adds no row.
INSTANTIATE_TEST_SUITE_P(Breaks, CommentFileLines,
    ::testing::Values(LineCase { "1,a\r\n2,b\r\n"sv, { "1|a", "2|b" } }, // break after the last line
        LineCase { "1,a\r2,b\n3,c"sv, { "1|a", "2|b", "3|c" } }, // lone CR, lone LF, no break
        LineCase { "1,a\n\r2,b"sv, { "1|a", "|", "2|b" } }, // LF CR is two breaks
        LineCase { "1,a\r\n\r\n"sv, { "1|a", "|" } }, // an empty last line
        LineCase { "\r\n"sv, { "|" } }, // one empty line
        LineCase { "0500,Motor\r\n0500,a,b\r\n"sv, { "0500|Motor", "0500|a,b" } },
        LineCase { "1,a\r\n2,b\0003,c\r\n"sv, { "1|a", "2|b" } }, // NUL ends the text
        LineCase { "\0001,a\r\n"sv, { "|" } })); // NUL at once: empty file

TEST_F(CommentFileTest, NulInAUtf16FileEndsTheText)
{
    // In UTF-16 the letter a is the bytes 61 00, so a single zero byte must not end the text. The
    // two zero bytes added here are one NUL character.
    const QByteArray bytes = pythonEncode(QStringLiteral("\uFEFF1,a\r\n2,b"), QStringLiteral("utf-16-le"))
        + QByteArray("\0\0", 2) + pythonEncode(QStringLiteral("3,c\r\n"), QStringLiteral("utf-16-le"));
    readCommentFile(table, writeFile(QStringLiteral("nul16.csv"), bytes));
    EXPECT_EQ(tableLines(table), (QStringList { "1|a", "2|b" }));
}

TEST_F(CommentFileTest, RowCountFollowsTheFileAndHiddenRowsKeepTheirTexts)
{
    table.setRowCount(10);
    for (int row = 1; row < 10; ++row)
        table.setCell(1, row, QStringLiteral("old %1").arg(row));

    // Three lines give four rows with the header. Loading hides rows 4 to 9 without clearing them,
    // so a larger row count shows their old texts again.
    readCommentFile(table, writeFile(QStringLiteral("three.csv"), "1,a\r\n2,b\r\n3,c\r\n"));
    EXPECT_EQ(table.rowCount(), 4);
    table.setRowCount(10);
    EXPECT_EQ(table.cell(1, 3), "c");
    EXPECT_EQ(table.cell(1, 4), "old 4");
    EXPECT_EQ(table.cell(1, 9), "old 9");

    readCommentFile(table, writeFile(QStringLiteral("empty.csv"), ""));
    // An empty file still leaves one blank row below the header, and the hidden row 2 keeps its
    // text from the load before.
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_EQ(tableLines(table), QStringList { "|" });
    EXPECT_EQ(table.cell(1, 2), "b");

    QByteArray twoHundred;
    for (int line = 0; line < 200; ++line)
        twoHundred += QByteArray::number(line) + ",c\r\n";
    readCommentFile(table, writeFile(QStringLiteral("200.csv"), twoHundred));
    EXPECT_EQ(table.rowCount(), 201);
    EXPECT_EQ(table.cell(0, 200), "199");
}

TEST_F(CommentFileTest, EmptyRowsSaveAsACommaAndLoadBackEmpty)
{
    table.setRowCount(4);
    table.setCell(0, 1, QStringLiteral("0001"));
    table.setCell(1, 3, QStringLiteral("末尾"));
    const QString fileName = path(QStringLiteral("rows.csv"));

    saveCommentFile(table, fileName);
    // Row 2 is empty and still written as a comma; without it the last comment would come back one
    // row higher.
    EXPECT_EQ(fileBytes(fileName),
        pythonEncode(QStringLiteral("0001,\r\n,\r\n,末尾\r\n"), QStringLiteral("cp932")));
    CommentTable loaded;
    readCommentFile(loaded, fileName);
    EXPECT_EQ(tableLines(loaded), tableLines(table));
}

TEST_F(CommentFileTest, LookupSeesTheLoadedDevices)
{
    table.setCell(0, 1, QStringLiteral("0500"));
    table.setCell(1, 1, QStringLiteral("old"));
    // Looked up before the load, so that an answer left over from the old rows would show below.
    // 500 and 0500 name the same relay.
    ASSERT_EQ(table.commentOf(QStringLiteral("500")), "old");

    readCommentFile(table, writeFile(QStringLiteral("new.csv"), "0600,new\r\n500,newer\r\n"));
    EXPECT_EQ(table.commentOf(QStringLiteral("0500")), "newer");
    EXPECT_EQ(table.commentOf(QStringLiteral("0600")), "new");
}

TEST_F(CommentFileTest, BadFilesAreRefusedWithTheTableUnchanged)
{
    table.setCell(0, 1, QStringLiteral("0500"));
    table.setCell(1, 1, QStringLiteral("keep"));
    // Taken before the refused reads and compared after them: a failed read must not leave a
    // partly filled table.
    const QStringList before = tableLines(table);

    const QString missing = path(QStringLiteral("missing.csv"));
    try {
        readCommentFile(table, missing);
        FAIL() << "a missing file was read";
    } catch (const FileOpenError &error) {
        EXPECT_EQ(error.message(),
            QStringLiteral("ファイル ") + missing
                + QStringLiteral(" は開けません。 No such file or directory "));
    }

    // One line break more than the table has rows for is refused. After chop(1) the lines fit
    // exactly, and the full table counts one row more for the header.
    QByteArray lines(CommentTable::kMaxTableRows + 1, '\n');
    EXPECT_THROW(readCommentFile(table, writeFile(QStringLiteral("lines.csv"), lines)), LimitError);
    lines.chop(1);
    CommentTable full;
    readCommentFile(full, writeFile(QStringLiteral("lines.csv"), lines));
    EXPECT_EQ(full.rowCount(), CommentTable::kMaxTableRows + 1);

    QFile large(path(QStringLiteral("large.csv")));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    ASSERT_TRUE(large.resize(200LL * 1024 * 1024)); // sparse: takes no disk space
    large.close();
    try {
        readCommentFile(table, large.fileName());
        FAIL() << "a 200 MB file was read";
    } catch (const LimitError &error) {
        EXPECT_TRUE(error.message().contains(large.fileName()));
        EXPECT_TRUE(error.message().contains(QStringLiteral("64 MB")));
    }
    EXPECT_EQ(tableLines(table), before);
}

// A view shows a comment cut; the table, its editor and the file keep it whole.
TEST_F(CommentFileTest, AHugeOneLineCommentIsShownCutAndSavedBackByteForByte)
{
    // The six bytes are three characters of two bytes each, so 6 MB in the file become 3 * 1024 *
    // 1024 characters in the table. The second byte of the middle character, 5B, is also an ASCII
    // bracket and must not be taken for one.
    const QByteArray bytes = "0500," + QByteArray("\x83\x82\x81\x5b\x83\x5e").repeated(1024 * 1024) + "\r\n";
    readCommentFile(table, writeFile(QStringLiteral("huge.csv"), bytes));
    // The model leaves out the header, so its row 0 is table row 1.
    const QModelIndex comment = table.index(0, 1);
    const QString shown = comment.data(Qt::DisplayRole).toString();
    // 333 times three characters and one more make 1000, followed by the ellipsis.
    EXPECT_EQ(shown, QStringLiteral("モータ").repeated(333) + QStringLiteral("モ…"));
    EXPECT_EQ(comment.data(Qt::EditRole).toString().size(), 3 * 1024 * 1024);
    EXPECT_EQ(table.index(0, 0).data(Qt::DisplayRole), "0500");

    const QString saved = path(QStringLiteral("saved.csv"));
    saveCommentFile(table, saved);
    EXPECT_TRUE(fileBytes(saved) == bytes);
}

TEST_F(CommentFileTest, BinaryFileLoadsUpToItsFirstNulWithoutHarm)
{
    QByteArray binary;
    // 7919 and 255 have no common factor, so 255 successive steps give each value from 1 to 255
    // once: i = 0 gives 14, i = 1 gives 28.
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 7919 + 13) % 255 + 1); // every byte value but NUL
    binary += QByteArray("\0tail", 5);
    readCommentFile(table, writeFile(QStringLiteral("binary.bin"), binary));
    EXPECT_GE(table.rowCount(), 2);
    const QString fileName = path(QStringLiteral("binary.csv"));
    saveCommentFile(table, fileName);
    // The word stands behind the NUL; in the saved file it would mean that reading had gone on
    // past the end of the text.
    EXPECT_FALSE(fileBytes(fileName).contains("tail"));
}

TEST(CommentFileNames, FolderExtensionAndExistence)
{
    EXPECT_EQ(fileFolder(QStringLiteral("/home/user/list.csv")), "/home/user/");
    EXPECT_EQ(fileFolder(QStringLiteral("list.csv")), "");
    EXPECT_EQ(fileFolder(QString()), "");
    EXPECT_EQ(withDefaultExtension(QStringLiteral("/a/list")), "/a/list.csv");
    EXPECT_EQ(withDefaultExtension(QStringLiteral("/a/list.txt")), "/a/list.txt");
    // A dot at the end counts as an extension even with nothing after it, while a dot in the
    // folder name does not.
    EXPECT_EQ(withDefaultExtension(QStringLiteral("/a/list.")), "/a/list.");
    EXPECT_EQ(withDefaultExtension(QStringLiteral("/a.b/list")), "/a.b/list.csv");
    QTemporaryDir dir;
    EXPECT_FALSE(commentFileExists(dir.path()));
    EXPECT_FALSE(commentFileExists(QString()));
    EXPECT_EQ(reloadQuestion(QStringLiteral("/a/b.csv")),
        "前回終了時のコメントファイル\r/a/b.csv\rを、読み込みますか？");
    EXPECT_EQ(forgetQuestion(QStringLiteral("/a/b.csv")),
        "前回終了時のコメントファイル名\r/a/b.csv\rを、削除しますか？");
}

} // namespace
} // namespace orvanel
