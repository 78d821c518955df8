/*
 * Checks reading and writing of single settings in an INI file, mostly by comparing the file's
 * exact bytes after a write. Each test works in its own temporary folder, usually putting raw
 * bytes in place first and then going through an IniFile on the same path. The common thread is
 * that a write changes the line that a read would find, or adds one, and leaves the rest alone,
 * including odd encodings, mixed line ends and binary data. Failed writes have to name the path
 * and the reason and keep the old file.
 */
#include "core/AnsiCodePage.h"
#include "core/Errors.h"
#include "core/IniFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace orvanel {
namespace {

using test::readBytes;
using test::writeBytes;

// The message of the SettingsWriteError a write throws; empty when it succeeds.
QString writeFailure(IniFile &ini, const QString &value = QStringLiteral("1"))
{
    // Other exception types are not caught here, so they fail the test instead of passing for a
    // write error.
    try {
        ini.writeString(QStringLiteral("Grid"), QStringLiteral("TextScale"), value);
    } catch (const SettingsWriteError &error) {
        return error.message();
    }
    return {};
}

class IniFileTest : public ::testing::Test {
protected:
    // Gives a name inside the test's folder without creating anything, so a test can start with
    // the file missing.
    QString path(const QString &name = QStringLiteral("orvanel.ini")) const { return dir_.filePath(name); }
    IniFile iniWith(const QByteArray &bytes)
    {
        // Replaces the file at the default path; an IniFile made earlier for that path then works
        // on the new bytes.
        writeBytes(path(), bytes);
        return IniFile(path());
    }

    // Removes the folder and its contents when the fixture is destroyed.
    QTemporaryDir dir_;
};

// A literal with the NUL bytes it holds.
template <std::size_t N> QByteArray bytes(const char (&literal)[N])
{
    // The array size counts the closing NUL, which is left out. Building a QByteArray from a plain
    // pointer would stop at the first NUL inside the literal.
    return QByteArray(literal, N - 1);
}

struct ReadCase {
    const char *name;
    QByteArray file;
    const char *section;
    const char *key;
    // An empty string is a result of its own: a key with nothing after "=" is found and does not
    // give the fallback.
    const char *expected; // nullptr: the fallback
};

class IniFileRead : public IniFileTest, public ::testing::WithParamInterface<ReadCase> { };

TEST_P(IniFileRead, FindsTheValueOrGivesTheFallback)
{
    const ReadCase &c = GetParam();
    const IniFile ini = iniWith(c.file);
    const QString value = ini.readString(
        QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("<fallback>"));
    EXPECT_EQ(value, c.expected ? QString::fromUtf8(c.expected) : QStringLiteral("<fallback>"));
}

// The first match in file order wins, but a section without the key does not end the search: a
// later section of the same name is still looked at. A NUL inside the brackets makes a different
// section name, so "binaryJunk" finds nothing, while one after the closing bracket does no harm.
// The case names become test names, so they must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, IniFileRead,
    ::testing::Values(ReadCase { "plain", "[COM]\nPortIndex=3\n", "COM", "PortIndex", "3" },
        ReadCase { "namesIgnoreCase", "[grid]\ntextscale=1.5\n", "GRID", "TextScale", "1.5" },
        ReadCase {
            "blanksTrimmed", "  [ Grid ]  \r\n\t TextScale  =  2,5 \t\r\n", "Grid", "TextScale", "2,5" },
        ReadCase { "emptyValue", "[Comment]\nFileName=\n", "Comment", "FileName", "" },
        ReadCase { "valueKeepsEquals", "[PLC]\nLink=a=b\n", "PLC", "Link", "a=b" },
        ReadCase { "missingSection", "[COM]\nPortIndex=3\n", "ORVANEL", "PortIndex", nullptr },
        ReadCase { "missingKey", "[COM]\nPortIndex=3\n", "COM", "PLCIndex", nullptr },
        ReadCase { "keyOfAnotherSection", "[COM]\n[ORVANEL]\nPortIndex=3\n", "COM", "PortIndex", nullptr },
        ReadCase { "keyBeforeAnySection", "PortIndex=3\n[COM]\n", "COM", "PortIndex", nullptr },
        ReadCase { "firstOfDuplicateKeys", "[COM]\nPortIndex=1\nportindex=2\n", "COM", "PortIndex", "1" },
        ReadCase {
            "firstOfDuplicateSections", "[COM]\nPortIndex=1\n[COM]\nPortIndex=2\n", "COM", "PortIndex", "1" },
        ReadCase {
            "laterSectionOfSameName", "[COM]\nX=1\n[Grid]\n[com]\nPortIndex=2\n", "COM", "PortIndex", "2" },
        ReadCase { "sectionWithoutClosingBracket", "[COM\nPortIndex=4\n", "COM", "PortIndex", "4" },
        ReadCase { "keyWithoutEquals", "[COM]\nPortIndex\nPortIndex=5\n", "COM", "PortIndex", "5" },
        ReadCase {
            "commentedKey", "[COM]\n;PortIndex=1\n# PortIndex=2\nPortIndex=6\n", "COM", "PortIndex", "6" },
        ReadCase { "lastLineWithoutLineEnd", "[COM]\nPortIndex=7", "COM", "PortIndex", "7" },
        ReadCase { "byteOrderMark", "\xEF\xBB\xBF[COM]\r\nPortIndex=8\r\n", "COM", "PortIndex", "8" },
        ReadCase { "binaryJunk", bytes("\x00\xFF[\x81\n=\n[CO\x00M]\nPortIndex=9\n\xFE\xFF"), "COM",
            "PortIndex", nullptr },
        ReadCase { "junkAroundTheSection", bytes("\x00\xFF\x81]\n[COM]\x00\nPortIndex=9\n\xFE\xFF"), "COM",
            "PortIndex", "9" },
        ReadCase { "empty", "", "COM", "PortIndex", nullptr }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(IniFileTest, MissingFileReadsAsTheFallback)
{
    const IniFile ini(path());
    EXPECT_EQ(ini.readString(QStringLiteral("COM"), QStringLiteral("PortIndex"), QStringLiteral("x")), "x");
    EXPECT_EQ(ini.readInteger(QStringLiteral("COM"), QStringLiteral("PortIndex"), 7), 7);
}

TEST_F(IniFileTest, IntegersThatAreNotNumbersReadAsZero)
{
    // The fallback 42 differs from the 0 given for unreadable numbers, which shows which of the
    // two rules applied. An empty value counts as missing here, unlike in readString. 99999999999
    // does not fit in 32 bits and reads as 0, not as a cut-off number.
    const IniFile ini = iniWith("[N]\nletters=abc\nnegative=-1\nhex=$10\nempty=\nhuge=99999999999\n");
    const auto read
        = [&](const char *key) { return ini.readInteger(QStringLiteral("N"), QString::fromUtf8(key), 42); };
    EXPECT_EQ(read("letters"), 0);
    EXPECT_EQ(read("negative"), -1);
    EXPECT_EQ(read("hex"), 16);
    EXPECT_EQ(read("huge"), 0);
    EXPECT_EQ(read("empty"), 42);
    EXPECT_EQ(read("missing"), 42);
}

TEST_F(IniFileTest, MissingFileIsCreatedWithItsFolder)
{
    IniFile ini(dir_.filePath(QStringLiteral("new/folder/orvanel.ini")));
    ini.writeInteger(QStringLiteral("COM"), QStringLiteral("PortIndex"), -1);
    ini.writeString(QStringLiteral("ORVANEL"), QStringLiteral("PLCIndex"), QStringLiteral("7"));
    // The section exists by now and is no longer the last one, so the key has to go in after
    // PortIndex, ahead of [ORVANEL].
    ini.writeString(QStringLiteral("COM"), QStringLiteral("Extra"), QStringLiteral("x"));
    EXPECT_EQ(readBytes(ini.path()), "[COM]\nPortIndex=-1\nExtra=x\n[ORVANEL]\nPLCIndex=7\n");
    EXPECT_EQ(ini.readInteger(QStringLiteral("COM"), QStringLiteral("PortIndex"), 0), -1);
}

// A file as a user may have edited it: every line that is not written stays byte for byte.
TEST_F(IniFileTest, WritingKeepsEveryOtherLineOfAHandEditedFile)
{
    IniFile ini = iniWith("; Orvanel settings\r\n"
                          "\r\n"
                          "[com]\r\n"
                          "  portindex =  2   \r\n"
                          "\r\n"
                          "[Ports]\n"
                          "COM1=/dev/ttyUSB0\n"
                          "COM2 = /dev/ttyS0\n"
                          "; keys of the grid follow\n"
                          "[GRID]\r\n"
                          "WidthScale=1.0\r\n"
                          "; the text scale is new\r\n"
                          "\r\n"
                          "[PLC]\r\n"
                          "Link=simulator");
    // Everything up to the value stays, including the indent, the user's spelling of the key and
    // both blanks after "="; the blanks behind the old value go.
    ini.writeInteger(QStringLiteral("COM"), QStringLiteral("PortIndex"), 11);
    // A new key goes right after the section's last key line, so the comment and the blank line
    // below it still stand before [PLC].
    ini.writeString(QStringLiteral("Grid"), QStringLiteral("TextScale"), QStringLiteral("3"));
    ini.writeString(QStringLiteral("Grid"), QStringLiteral("WidthScale"), QStringLiteral("1.25"));
    // The last line has no line end, so it must get one before Model can follow.
    ini.writeString(QStringLiteral("PLC"), QStringLiteral("Model"), QStringLiteral("7"));
    ini.writeString(QStringLiteral("Comment"), QStringLiteral("FileName"), QStringLiteral("/tmp/a.csv"));
    EXPECT_EQ(readBytes(path()),
        "; Orvanel settings\r\n"
        "\r\n"
        "[com]\r\n"
        "  portindex =  11\r\n"
        "\r\n"
        "[Ports]\n"
        "COM1=/dev/ttyUSB0\n"
        "COM2 = /dev/ttyS0\n"
        "; keys of the grid follow\n"
        "[GRID]\r\n"
        "WidthScale=1.25\r\n"
        "TextScale=3\r\n"
        "; the text scale is new\r\n"
        "\r\n"
        "[PLC]\r\n"
        "Link=simulator\r\n"
        "Model=7\r\n"
        "[Comment]\r\n"
        "FileName=/tmp/a.csv\r\n");
}

TEST_F(IniFileTest, WritingReplacesOnlyTheKeyThatReadingSees)
{
    // The section without its closing bracket is the one reads find, and the first PortIndex in it
    // is the one they return. Changing any of the others would leave the old value in effect.
    IniFile ini = iniWith("[COM\nPortIndex=1\nPortIndex=2\n[COM]\nPortIndex=3\n");
    ini.writeInteger(QStringLiteral("COM"), QStringLiteral("PortIndex"), 5);
    EXPECT_EQ(readBytes(path()), "[COM\nPortIndex=5\nPortIndex=2\n[COM]\nPortIndex=3\n");
}

TEST_F(IniFileTest, AddsALineEndBeforeWhatItAppendsToALastLineWithoutOne)
{
    // The first write has to end the "[Grid]" line itself. The second finds a line end in place
    // and must not add a blank line.
    IniFile ini = iniWith("[Grid]");
    ini.writeString(QStringLiteral("Grid"), QStringLiteral("TextScale"), QStringLiteral("2"));
    ini.writeString(QStringLiteral("COM"), QStringLiteral("PortIndex"), QStringLiteral("0"));
    EXPECT_EQ(readBytes(path()), "[Grid]\nTextScale=2\n[COM]\nPortIndex=0\n");

    // The returned object is not needed: ini has the same path and must pick up the replaced
    // bytes, so it may not rely on contents remembered from its last write.
    iniWith("; only a comment");
    ini.writeString(QStringLiteral("COM"), QStringLiteral("PortIndex"), QStringLiteral("0"));
    EXPECT_EQ(readBytes(path()), "; only a comment\n[COM]\nPortIndex=0\n");
}

TEST_F(IniFileTest, AValueCannotAddLinesOfItsOwn)
{
    IniFile ini = iniWith("[Comment]\nFileName=a\n[PLC]\nLink=simulator\n");
    // Each CR and each LF becomes one blank, so the CR LF after "x" leaves two blanks and the
    // later LF one. Written as they are, they would start a second [PLC] section in the file.
    ini.writeString(
        QStringLiteral("Comment"), QStringLiteral("FileName"), QStringLiteral("x\r\n[PLC]\nLink=other"));
    EXPECT_EQ(ini.readString(QStringLiteral("PLC"), QStringLiteral("Link"), {}), "simulator");
    EXPECT_EQ(
        ini.readString(QStringLiteral("Comment"), QStringLiteral("FileName"), {}), "x  [PLC] Link=other");
}

// Found by fuzzing: a value with leading blanks grew by one blank at every write.
TEST_F(IniFileTest, RewritingAValueWithLeadingBlanksLeavesTheFileAsItWas)
{
    IniFile ini = iniWith("[Grid]\r\nTextScale = 2\r\nWidthScale=1\r\n");
    // The three keys take different ways through the write: TextScale has a blank after "=" that
    // is kept, WidthScale has none, and Added does not exist in the first round.
    for (const char *value : { " 3 ", "\t 3 ", "\r\n3 " }) {
        ini.writeString(QStringLiteral("Grid"), QStringLiteral("TextScale"), QString::fromLatin1(value));
        ini.writeString(QStringLiteral("Grid"), QStringLiteral("WidthScale"), QString::fromLatin1(value));
        ini.writeString(QStringLiteral("Grid"), QStringLiteral("Added"), QString::fromLatin1(value));
        const QByteArray written = readBytes(path());
        // The text up to the value is kept, blanks included. If the value's own leading blanks
        // were written as well, they would become part of that text and the line would grow with
        // each repeat.
        ini.writeString(QStringLiteral("Grid"), QStringLiteral("TextScale"), QString::fromLatin1(value));
        ini.writeString(QStringLiteral("Grid"), QStringLiteral("WidthScale"), QString::fromLatin1(value));
        ini.writeString(QStringLiteral("Grid"), QStringLiteral("Added"), QString::fromLatin1(value));
        EXPECT_EQ(readBytes(path()), written) << value;
        EXPECT_EQ(ini.readString(QStringLiteral("Grid"), QStringLiteral("TextScale"), {}), "3");
    }
    // Leading blanks are dropped before writing, but the trailing one reaches the file; it is
    // reading that trims it, which is why the value above is "3".
    EXPECT_EQ(readBytes(path()), "[Grid]\r\nTextScale = 3 \r\nWidthScale=3 \r\nAdded=3 \r\n");
}

// An earlier version wrote the file in code page 932; "ソ" and "表" carry a "\" byte.
TEST_F(IniFileTest, ReadsAndKeepsCodePage932LinesOfEarlierVersions)
{
    const QString fileName = QStringLiteral("C:\\ソフト\\表示コメント.csv");
    const QByteArray cp932Line = "FileName=" + toAnsi(fileName) + "\r\n";
    const QByteArray comment = "; " + toAnsi(u"設定ファイル") + "\r\n";
    IniFile ini = iniWith("[COM]\r\nPortIndex=1\r\n[Comment]\r\n" + cp932Line + comment);
    // Makes sure that the line really needs the code page: bytes that were valid UTF-8 would prove
    // nothing about it.
    ASSERT_FALSE(cp932Line.isValidUtf8());
    EXPECT_EQ(ini.readString(QStringLiteral("Comment"), QStringLiteral("FileName"), {}), fileName);

    // The write touches another section, so the code page lines must pass through as bytes and not
    // be decoded and encoded again.
    ini.writeInteger(QStringLiteral("COM"), QStringLiteral("PortIndex"), 2);
    EXPECT_EQ(readBytes(path()), "[COM]\r\nPortIndex=2\r\n[Comment]\r\n" + cp932Line + comment);

    const QString newName = QStringLiteral("/home/技術/ソフト表.csv");
    // The rewritten line is UTF-8 while the comment below it stays in code page 932. The file now
    // mixes both, so the encoding cannot be settled once for the whole file.
    ini.writeString(QStringLiteral("Comment"), QStringLiteral("FileName"), newName);
    EXPECT_EQ(readBytes(path()),
        "[COM]\r\nPortIndex=2\r\n[Comment]\r\nFileName=" + newName.toUtf8() + "\r\n" + comment);
    EXPECT_EQ(ini.readString(QStringLiteral("Comment"), QStringLiteral("FileName"), {}), newName);
}

TEST_F(IniFileTest, JapanesePathsAndValuesReadBackUnchanged)
{
    IniFile ini(dir_.filePath(QStringLiteral("設定フォルダ/オルヴァネル.ini")));
    const QString fileName = QStringLiteral("/home/技術部/デバイスコメント ソフト表.csv");
    ini.writeString(QStringLiteral("Comment"), QStringLiteral("FileName"), fileName);
    // A second object on the same path proves that the value comes from the disk.
    EXPECT_EQ(
        IniFile(ini.path()).readString(QStringLiteral("Comment"), QStringLiteral("FileName"), {}), fileName);
    EXPECT_EQ(readBytes(ini.path()), "[Comment]\nFileName=" + fileName.toUtf8() + "\n");
}

TEST_F(IniFileTest, AFolderThatCannotBeMadeRefusesTheWrite)
{
    // A plain file stands where the folder should be, so creating the folder fails and the
    // system's reason ends up in the message.
    writeBytes(path(QStringLiteral("plain-file")), "not a folder");
    IniFile ini(dir_.filePath(QStringLiteral("plain-file/orvanel.ini")));
    EXPECT_EQ(writeFailure(ini), ini.path() + QStringLiteral(" に書き込めません: Not a directory"));
}

TEST_F(IniFileTest, APathThatIsNoFileRefusesTheWriteWithTheReasonAndReadsAsMissing)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("orvanel.ini")));
    IniFile folder(path());
    EXPECT_EQ(writeFailure(folder), path() + QStringLiteral(" に書き込めません: Is a directory"));
    EXPECT_EQ(
        folder.readString(QStringLiteral("Grid"), QStringLiteral("TextScale"), QStringLiteral("d")), "d");

    const QString pipePath = path(QStringLiteral("pipe.ini"));
    // Opening a pipe that nobody writes to normally blocks, so the file type has to be found out
    // without waiting on it, in reads as well as in writes. No system error describes this case,
    // hence the message of its own.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipePath).constData(), 0600), 0);
    IniFile pipe(pipePath);
    EXPECT_EQ(
        writeFailure(pipe), pipePath + QStringLiteral(" に書き込めません: 通常のファイルではありません"));
    EXPECT_EQ(pipe.readString(QStringLiteral("Grid"), QStringLiteral("TextScale"), QStringLiteral("d")), "d");
}

TEST_F(IniFileTest, AFailedWriteLeavesTheOldFileAsItWas)
{
    const QByteArray old = "; hand-made\n[Grid]\nTextScale=2\n";
    IniFile ini = iniWith(old);
    {
        // The limit is the old size, 31 bytes. "12345" is four characters longer than "2", so the
        // new contents of 35 bytes cannot be written in full. The inner block ends the limit's
        // lifetime before the checks that follow.
        const test::FileSizeLimit fullDisk(rlim_t(old.size()));
        EXPECT_EQ(writeFailure(ini, QStringLiteral("12345")),
            path() + QStringLiteral(" に書き込めません: File too large"));
    }
    EXPECT_EQ(readBytes(path()), old);
    // Hidden entries are listed too, so a temporary file left behind by the failed write would
    // show up.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { QStringLiteral("orvanel.ini") });
}

// 50 MB of binary junk behind the settings: lookups see the first part only, and a
// write keeps all the rest byte for byte.
TEST_F(IniFileTest, AHugeBinaryFileIsReadInPartAndKeptWhole)
{
    QByteArray junk(50 * 1024 * 1024, '\0');
    // A fixed seed gives the same junk in each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    for (char &byte : junk) {
        seed = seed * 1664525u + 1013904223u;
        byte = char(seed >> 24);
    }
    const QByteArray head = "[Grid]\nTextScale=3\n";
    const QByteArray old = head + junk + "\n[COM]\nPortIndex=5\n";
    IniFile ini = iniWith(old);
    EXPECT_EQ(ini.readString(QStringLiteral("Grid"), QStringLiteral("TextScale"), {}), "3");
    // [COM] lies behind the junk, past the part that lookups see, so it counts as missing.
    EXPECT_EQ(ini.readInteger(QStringLiteral("COM"), QStringLiteral("PortIndex"), -7), -7);

    // The new value is as long as the old one, so no later byte moves and the insertion point can
    // be worked out from the old contents.
    ini.writeString(QStringLiteral("Grid"), QStringLiteral("TextScale"), QStringLiteral("4"));
    ini.writeInteger(QStringLiteral("COM"), QStringLiteral("PortIndex"), 6);
    // The missing section goes at the end of the part that lookups see.
    const qsizetype seen = old.first(IniFile::kLookupLimit).lastIndexOf('\n') + 1;
    const QByteArray expected = "[Grid]\nTextScale=4\n" + old.sliced(head.size(), seen - head.size())
        + "[COM]\nPortIndex=6\n" + old.sliced(seen);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both contents, 50 MB each, on
    // failure.
    EXPECT_TRUE(readBytes(path()) == expected);
    // The old [COM] with 5 is still at the end of the file, but the section just added is the one
    // within reach.
    EXPECT_EQ(ini.readInteger(QStringLiteral("COM"), QStringLiteral("PortIndex"), -7), 6);
}

TEST_F(IniFileTest, ALongFileWithoutLineEndsReadsAsEmptyAndIsKept)
{
    const QByteArray junk(3 * IniFile::kLookupLimit, 'x');
    IniFile ini = iniWith(junk);
    EXPECT_EQ(ini.readString(QStringLiteral("Grid"), QStringLiteral("TextScale"), QStringLiteral("d")), "d");
    // Without a line end the visible part holds no complete line, so the insertion point is the
    // start of the file. Put behind the junk, the setting would be out of reach for the read
    // below.
    ini.writeString(QStringLiteral("Grid"), QStringLiteral("TextScale"), QStringLiteral("3"));
    EXPECT_TRUE(readBytes(path()) == "[Grid]\nTextScale=3\n" + junk);
    EXPECT_EQ(ini.readString(QStringLiteral("Grid"), QStringLiteral("TextScale"), {}), "3");
}

} // namespace
} // namespace orvanel
