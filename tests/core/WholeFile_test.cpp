/*
 * Exercises reading and replacing files as a whole, with real files, links, pipes and folders in a
 * temporary folder. Failures are provoked through a file size limit or a read-only folder, and the
 * error texts shown to the user are compared. After most writes the tests check both the target's
 * bytes and the folder's entries, since a replacement that goes through a temporary file could
 * succeed and still leave litter.
 */
#include "core/Errors.h"
#include "core/WholeFile.h"
#include "support/FileSizeLimit.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanel {
namespace {

class WholeFileTest : public test::FileTest {
protected:
    // Everything in the folder, to see that no temporary file stays behind.
    QStringList folderEntries() const
    {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

using test::FileSizeLimit;

TEST_F(WholeFileTest, ReplacesTheFileWholeAndKeepsItsPermissionsAndLinks)
{
    const QString target = writeFile(QStringLiteral("list.csv"), "old contents that are longer");
    // 0640 differs from the 0600 of a typical temporary file and from the usual 0644, so it can
    // only survive if it is carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    const QString link = path(QStringLiteral("link.csv"));
    ASSERT_TRUE(QFile::link(target, link));

    // Written through the link: the target must get the bytes and the link must remain a link.
    // Renaming a new file over the link's own name would break both.
    writeWholeFile(link, "new");
    EXPECT_EQ(fileBytes(target), "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(folderEntries(), (QStringList { "link.csv", "list.csv" }));

    const QString fresh = path(QStringLiteral("fresh.csv"));
    // Empty contents still create the file.
    writeWholeFile(fresh, QByteArray());
    EXPECT_TRUE(QFileInfo(fresh).isFile());
    EXPECT_EQ(QFileInfo(fresh).size(), 0);
}

TEST_F(WholeFileTest, AWriteThatFailsMidwayLeavesTheOldFileAndNoTrace)
{
    const QByteArray old = "0500,old comment\r\n";
    const QString target = writeFile(QStringLiteral("list.csv"), old);
    try {
        const FileSizeLimit limit(4096);
        // 100000 bytes against a limit of 4096: creating the file works, and the failure comes
        // while its contents are being written.
        writeWholeFile(target, QByteArray(100000, 'x'));
        FAIL() << "the write did not fail";
    } catch (const FileCreateError &error) {
        EXPECT_EQ(error.message(),
            QStringLiteral("ファイル \"") + target + QStringLiteral("\" を作成できません。 File too large"));
    }
    EXPECT_EQ(fileBytes(target), old);
    EXPECT_EQ(folderEntries(), QStringList { "list.csv" });
}

// A file a library writes by its name (the sheet), and one for the owner only (the phone's
// pairings): the new file takes the given permissions, and a writer that fails leaves the
// old file and no trace.
TEST_F(WholeFileTest, ReplacesByAWriterWithTheGivenPermissionsOrLeavesTheOldFile)
{
    const QString target = writeFile(QStringLiteral("pairings.json"), "old");
    // Builds a writer that ignores the number it is handed and opens the file by name. An empty
    // result means success; any other text is the reason for the failure.
    const auto writeByName = [](const QByteArray &bytes) {
        return [bytes](int, const QString &part) {
            QFile file(part);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? QString()
                                                                                        : file.errorString();
        };
    };
    EXPECT_EQ(replaceFile(target, writeByName("new"), QFile::ReadOwner | QFile::WriteOwner), std::nullopt);
    EXPECT_EQ(fileBytes(target), "new");
    // Qt reports the owner's rights twice, as Owner and as User. The mask drops the Owner bits,
    // and equality then demands that group and others have no rights at all.
    EXPECT_EQ(QFile::permissions(target) & 0x0FFF, QFile::ReadUser | QFile::WriteUser);

    // No permissions are given here. The writer's text comes back unchanged as the result, and the
    // file written before stays.
    EXPECT_EQ(replaceFile(target, [](int, const QString &) { return QStringLiteral("the library failed"); }),
        QStringLiteral("the library failed"));
    EXPECT_EQ(fileBytes(target), "new");
    EXPECT_EQ(folderEntries(), QStringList { "pairings.json" });
}

TEST_F(WholeFileTest, AFolderThatCannotBeWrittenIsReportedWithTheSystemsReason)
{
    // Root may write anywhere, but not below a regular file nor into /proc.
    const QString notAFolder = writeFile(QStringLiteral("plain"), "x");
    struct Case {
        QString fileName;
        QString reason;
    };
    for (const Case &bad :
        { Case { notAFolder + QStringLiteral("/list.csv"), QStringLiteral("Not a directory") },
            Case { QStringLiteral("/proc/orvanel-list.csv"), QString() } }) {
        try {
            writeWholeFile(bad.fileName, "0500,a\r\n");
            // Unlike FAIL(), this doesn't leave the test, so the remaining case still runs.
            ADD_FAILURE() << "wrote " << bad.fileName.toStdString();
        } catch (const FileCreateError &error) {
            EXPECT_TRUE(error.message().startsWith(
                QStringLiteral("ファイル \"") + bad.fileName + QStringLiteral("\" を作成できません。 ")));
            EXPECT_TRUE(error.message().endsWith(bad.reason));
        }
    }
    // A folder in the file's place is not replaced.
    const QString folder = path(QStringLiteral("folder.csv"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // The folder is empty, so a plain removal could have succeeded; it must be refused all the
    // same.
    EXPECT_THROW(writeWholeFile(folder, "x"), FileCreateError);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(folderEntries(), (QStringList { "folder.csv", "plain" }));
}

// A folder that takes no new file (no temporary file) still lets its file be saved.
TEST_F(WholeFileTest, AFileInAFolderThatTakesNoNewFileIsOverwrittenInPlace)
{
    const QString target = writeFile(QStringLiteral("list.csv"), "old contents that are longer");
    // Stays in force to the end of the test, so it covers all three writes below.
    const test::ReadOnlyFolder readOnly(dir.path());
    writeWholeFile(target, "new");
    EXPECT_EQ(fileBytes(target), "new");
    EXPECT_EQ(folderEntries(), QStringList { "list.csv" });

    // Overwriting in place has no old copy to fall back on. The message therefore differs from the
    // one for a failed replacement: it says that the contents are now incomplete.
    try {
        const FileSizeLimit limit(4096);
        writeWholeFile(target, QByteArray(100000, 'x'));
        FAIL() << "the write did not fail";
    } catch (const FileCreateError &error) {
        EXPECT_EQ(error.message(),
            QStringLiteral("ファイル \"") + target
                + QStringLiteral(
                    "\" の書き込みが途中で失敗しました。ファイルの内容は不完全です。 File too large"));
    }

    // With no existing file to overwrite, the refusal to create one is final and the system's
    // reason is reported.
    try {
        writeWholeFile(path(QStringLiteral("new.csv")), "x");
        FAIL() << "made a new file in the folder";
    } catch (const FileCreateError &error) {
        EXPECT_TRUE(error.message().endsWith(QStringLiteral("Permission denied")))
            << error.message().toStdString();
    }
    EXPECT_EQ(folderEntries(), QStringList { "list.csv" });
}

TEST_F(WholeFileTest, ReadsWholeFilesAndRefusesWhatCannotBeRead)
{
    // The limit is inclusive: 3 bytes pass a limit of 3.
    EXPECT_EQ(readWholeFile(writeFile(QStringLiteral("a.csv"), "abc"), 3), "abc");

    const QString tooLarge = writeFile(QStringLiteral("b.csv"), QByteArray(3 * 1024 * 1024, 'x'));
    try {
        readWholeFile(tooLarge, 2 * 1024 * 1024);
        FAIL() << "read a file over the limit";
    } catch (const LimitError &error) {
        EXPECT_EQ(error.message(),
            QStringLiteral("ファイル ") + tooLarge
                + QStringLiteral(" は大きすぎて読めません。上限は 2 MB です"));
    }
    // A limit below a megabyte is named as it is, not as 0 MB.
    for (const auto &[limit, named] :
        { std::pair { qint64 { 256 } * 1024, "256 KB" }, { 100, "100 バイト" } })
        try {
            // The same 3 MB file exceeds both limits; 256 * 1024 is named in KB and 100 in bytes.
            readWholeFile(tooLarge, limit);
            FAIL() << "read a file over the limit";
        } catch (const LimitError &error) {
            EXPECT_TRUE(
                error.message().endsWith(QStringLiteral("上限は %1 です").arg(QString::fromUtf8(named))))
                << error.message().toStdString();
        }

    const QString folder = path(QStringLiteral("folder.csv"));
    ASSERT_TRUE(QDir().mkdir(folder));
    try {
        readWholeFile(folder, 100);
        FAIL() << "read a folder";
    } catch (const FileOpenError &error) {
        // The blank after the reason belongs to the message of a failed open; that of a failed
        // creation ends without one.
        EXPECT_EQ(error.message(),
            QStringLiteral("ファイル ") + folder + QStringLiteral(" は開けません。 Is a directory "));
    }
}

// A named pipe holds a reader until its writer ends, a device may never end: neither is
// read or replaced, and a link to one is no better.
TEST_F(WholeFileTest, RefusesAnythingButARegularFileAtOnce)
{
    const QString pipe = path(QStringLiteral("pipe.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // On Linux, opening a pipe for both reading and writing doesn't wait for a partner. While this
    // descriptor is open, a reader would wait for data and not see an end, so a read that got as
    // far as the pipe would hang the test.
    const int writer = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const QString link = path(QStringLiteral("link.csv"));
    ASSERT_TRUE(QFile::link(pipe, link));

    for (const QString &fileName : { pipe, link, QStringLiteral("/dev/zero"), QStringLiteral("/dev/null") }) {
        try {
            readWholeFile(fileName, 1024);
            ADD_FAILURE() << "read " << fileName.toStdString();
        } catch (const FileOpenError &error) {
            // The name in the message is the one passed in, so for the link it is the link's and
            // not the pipe's.
            EXPECT_EQ(error.message(),
                QStringLiteral("ファイル ") + fileName
                    + QStringLiteral(" は開けません。 通常のファイルではありません "));
        }
    }
    for (const QString &fileName : { pipe, link }) {
        try {
            writeWholeFile(fileName, "0500,a\r\n");
            ADD_FAILURE() << "wrote " << fileName.toStdString();
        } catch (const FileCreateError &error) {
            EXPECT_EQ(error.message(),
                QStringLiteral("ファイル \"") + fileName
                    + QStringLiteral("\" を作成できません。 通常のファイルではありません"));
        }
    }
    ::close(writer);
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &info), 0);
    // Still a pipe, so no regular file was put in its place.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(folderEntries(), (QStringList { "link.csv", "pipe.csv" }));
}

} // namespace
} // namespace orvanel
