/*
 * Runs a whole monitor cycle on a simulated PLC and checks what the recorder observing it leaves
 * in files, in memory and in the checklist. A test sets relays and the clock now, then calls
 * cycle.run(); the recorder gets the changes as the cycle's observer and writes them to the run's
 * CSV file. makeRecorder() has to come before the cycles that are to be recorded. The later tests
 * make writing fail, by a read-only folder, an impossible folder and a full disk, and kill a
 * recording process to see what its file keeps.
 */
#include "KilledRecorder.h"
#include "history/HistoryRecorder.h"
#include "monitor/MonitorCycle.h"
#include "plc/SimulatedPlc.h"
#include "support/FileSizeLimit.h"
#include "support/OneThreadCycle.h"
#include "support/TempFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanel {
namespace {

// A window that shows nothing; what the tests use of it is the head relay, moved by setting
// headRelay.
struct NoWindow : MonitorView {
    RelayNumber head() const override { return headRelay; }
    void showLastChange(const QString &, Edge) override { }
    void showLastChangeComment(const QString &) override { }
    void clearLastChange() override { }
    void setMonitorCell(int, int, const QString &) override { }
    void setRowLabel(int, const QString &) override { }

    RelayNumber headRelay = 0;
};

struct Comments : CommentLookup {
    std::map<RelayNumber, QString> byRelay;

    QString commentOf(const QString &devStr) const override
    {
        const auto found = byRelay.find(readRelayNumber(devStr));
        return found == byRelay.end() ? QString() : found->second;
    }
};

qint64 localTime(int hour, int minute, int second, int millisecond)
{
    // Local time, as the file names and the time column are written in it.
    return QDateTime(QDate(2026, 12, 16), QTime(hour, minute, second, millisecond)).toMSecsSinceEpoch();
}

// A monitor cycle on the simulated PLC recording to a scratch folder, at times the test sets.
class RecorderTest : public test::FileTest {
protected:
    void makeRecorder(const QString &folder, HistoryFileLimits limits = {})
    {
        // The recorder reads the clock through the lambda whenever it needs the time, so a test
        // may change now between cycles.
        recorder = std::make_unique<HistoryRecorder>(
            HistoryFolders { folder, path(QStringLiteral("checks")) }, limits, [this] { return now; });
        cycle.setObserver(recorder.get());
        failures = std::make_unique<QSignalSpy>(recorder.get(), &HistoryRecorder::fileFailed);
    }

    QString historyFolder() const { return path(QStringLiteral("history")); }

    QStringList recordFiles() const { return QDir(historyFolder()).entryList(QDir::Files, QDir::Name); }

    // One cycle at the time with every relay of channel 0 flipped.
    void flipCycle()
    {
        // All 16 relays change together, so while the window shows channel 0 each call adds 16
        // rows, ON and OFF by turns. The clock moves after the cycle, which is thus stamped with
        // the time the caller set.
        flipped = !flipped;
        plc.setWord(0, flipped ? 0xFFFF : 0);
        cycle.run(window);
        now += 250;
    }

    qint64 now = localTime(5, 45, 39, 141);
    SimulatedPlc plc;
    Comments comments;
    test::OneThreadCycle cycle { plc, comments };
    NoWindow window;
    std::unique_ptr<HistoryRecorder> recorder;
    std::unique_ptr<QSignalSpy> failures;
    bool flipped = false;

    void SetUp() override { plc.connect(); }

    // A recorder whose guide awaits 0012 of the list 0012, 0013, the link open.
    Checklist &guideThroughTwoValves()
    {
        makeRecorder(historyFolder());
        Checklist &checklist = recorder->checklist();
        // Waiting runs the event loop until the check has finished loading; only then is the list
        // set.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !checklist.loading(); }, 5000));
        const std::vector<IoListRow> rows { { "0012", "バルブ開" }, { "0013", "バルブ閉" } };
        checklist.setIoList(rows);
        cycle.linkOpened();
        // This cycle takes the starting state with both valves off, so that setting one later
        // comes as an edge.
        cycle.run(window);
        recorder->guide().next();
        return checklist;
    }
};

TEST_F(RecorderTest, TheRunsFileHoldsTheStartingStateThenEveryEdgeWithQuotedComments)
{
    makeRecorder(historyFolder());
    // The comment of 0005 holds a comma, quotes and a line break: the field is quoted, its quotes
    // are doubled and the break is kept as it is.
    comments.byRelay = { { 3, QStringLiteral("搬送モーター①") },
        { 5, QStringLiteral("非常停止,\"赤\"\n押しボタン") }, { 500, QStringLiteral("ランプ") } };
    plc.setRelay(3, 1);
    plc.setRelay(500, 1);
    cycle.run(window);
    now = localTime(5, 45, 39, 391);
    plc.setRelay(3, 0);
    plc.setRelay(5, 1);
    cycle.run(window);
    now = localTime(5, 45, 39, 641);
    cycle.run(window);

    ASSERT_EQ(recordFiles(), QStringList { "2026-12-16_054539.csv" });
    EXPECT_EQ(fileBytes(historyFolder() + "/2026-12-16_054539.csv"),
        QByteArray("\xEF\xBB\xBF"
                   "時刻,デバイス,変化,コメント\r\n"
                   "2026-12-16 05:45:39.141,0003,初期ON,搬送モーター①\r\n"
                   "2026-12-16 05:45:39.141,0500,初期ON,ランプ\r\n"
                   "2026-12-16 05:45:39.391,0003,OFF,搬送モーター①\r\n"
                   "2026-12-16 05:45:39.391,0005,ON,\"非常停止,\"\"赤\"\"\n押しボタン\"\r\n"));
    EXPECT_EQ(recorder->record().size(), 4U);
    EXPECT_EQ(recorder->file().fileName(), historyFolder() + "/2026-12-16_054539.csv");
    EXPECT_TRUE(failures->isEmpty());
}

// A link that failed while the monitor retries by itself: one 通信断 row however often it
// is told, a 復帰 row before the first cycle that reads again; rows of no device, so that
// neither counts as an edge of relay 0000, and the rows of the relays keep their form.
TEST_F(RecorderTest, AGapInTheLinkIsNotedInRowsOfItsOwnThatAreNoEdges)
{
    makeRecorder(historyFolder());
    // All relays are off, so the starting state gives no rows.
    cycle.run(window);
    now = localTime(5, 45, 40, 0);
    recorder->noteLinkLost(QStringLiteral("PLC 127.0.0.1:8501 が応答しません"));
    now += 2000;
    // Still the same gap: its row keeps the time and the message of the first call.
    recorder->noteLinkLost(QStringLiteral("PLC 127.0.0.1:8501 に接続できません"));
    now = localTime(5, 45, 44, 500);
    plc.setRelay(0, 1);
    cycle.run(window);

    EXPECT_EQ(fileBytes(historyFolder() + "/2026-12-16_054539.csv"),
        QByteArray("\xEF\xBB\xBF"
                   "時刻,デバイス,変化,コメント\r\n"
                   "2026-12-16 05:45:40.000,,通信断,PLC 127.0.0.1:8501 が応答しません\r\n"
                   "2026-12-16 05:45:44.500,,復帰,\r\n"
                   "2026-12-16 05:45:44.500,0000,ON,\r\n"));
    ASSERT_EQ(recorder->record().size(), 3U);
    // Newest first: row 0 is the ON of 0000, row 1 the 復帰 with no device, row 2 the 通信断.
    recorder->record().publishPending();
    EXPECT_EQ(
        recorder->record().data(recorder->record().index(1, HistoryRecord::DeviceColumn), Qt::DisplayRole),
        QString());
    EXPECT_EQ(
        recorder->record().data(recorder->record().index(2, HistoryRecord::ChangeColumn), Qt::DisplayRole),
        QStringLiteral("通信断"));
    EXPECT_EQ(recorder->checklist().state().edgesSeen, 1U) << "only the ON of 0000 is an edge";
}

// The guide's awaited device reaches the suspects: another listed device changing while the
// awaited one stays still for 2 s is a wrong device.
TEST_F(RecorderTest, AnotherDeviceChangingWhileTheGuideAwaitsOneIsAWrongDevice)
{
    Checklist &checklist = guideThroughTwoValves();
    ASSERT_EQ(recorder->guide().awaited(), 12);

    now += 250;
    plc.setRelay(13, 1);
    cycle.run(window);
    // The change of 0013 is judged only once 0012 has had its 2 s to move: this cycle comes 2.5 s
    // after the change.
    now += 2500;
    cycle.run(window);
    ASSERT_EQ(checklist.state().suspects().size(), 1U);
    EXPECT_EQ(suspectReason(checklist.state().suspects().front()), "0013 が変化しました (確認中: 0012)");
}

// The OFF that completes a device held longer than 2 s is judged while that device is
// still awaited, not against the next one the guide moves on to.
TEST_F(RecorderTest, TheEdgeThatCompletesTheAwaitedDeviceNeverCountsAgainstTheNext)
{
    Checklist &checklist = guideThroughTwoValves();

    now += 250;
    plc.setRelay(12, 1);
    cycle.run(window);
    now += 3000;
    plc.setRelay(12, 0);
    cycle.run(window);
    ASSERT_EQ(recorder->guide().awaited(), 13);
    // Long enough for a suspect to appear, had the OFF of 0012 been held against 0013.
    now += 2500;
    cycle.run(window);
    // The message is built only if the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(checklist.state().suspects().empty())
        << suspectReason(checklist.state().suspects().front()).toStdString();
}

TEST_F(RecorderTest, EveryOpenBeginsANewFileAndAHeadChangeDoesNot)
{
    makeRecorder(historyFolder());
    plc.setRelay(1003, 1);
    flipCycle();
    // The head change brings the new window's starting state, with 1003 as 初期ON, into the file
    // already open.
    window.headRelay = 1000;
    cycle.headChanged(window);
    flipCycle();
    cycle.linkOpened();
    flipCycle(); // the same second: the name takes a number
    now = localTime(6, 0, 0, 0);
    cycle.linkOpened();
    flipCycle();
    EXPECT_EQ(recordFiles(),
        (QStringList { "2026-12-16_054539.csv", "2026-12-16_054539_2.csv", "2026-12-16_060000.csv" }));
    const QByteArray first = fileBytes(historyFolder() + "/2026-12-16_054539.csv");
    EXPECT_TRUE(first.endsWith("2026-12-16 05:45:39.391,1003,初期ON,\r\n")) << first.toStdString();
}

TEST_F(RecorderTest, AFullFileGivesWayToANewOneAndOnlyTheNewestFilesStay)
{
    ASSERT_TRUE(QDir().mkpath(historyFolder()));
    writeFile(QStringLiteral("history/notes.csv"), "mine");
    // At most 2000 bytes a file, and three files. A cycle writes 16 rows of mostly 34 or 35 bytes,
    // some 550 in all, so three cycles fit beside the header and a fourth does not: a new file
    // begins every 3 s, the last ones at 33, 36 and 39.
    makeRecorder(historyFolder(), { 2000, 3 });
    for (int second = 0; second < 40; ++second) {
        now = localTime(7, 0, second, 0);
        flipCycle();
    }
    const QStringList files = recordFiles();
    ASSERT_EQ(files.size(), 4);
    EXPECT_EQ(files.last(), "notes.csv") << "files of other names are left alone";
    for (const QString &name : files.first(3)) {
        const QByteArray bytes = fileBytes(historyFolder() + "/" + name);
        EXPECT_LE(bytes.size(), 2000);
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF時刻,デバイス,変化,コメント\r\n"));
    }
    EXPECT_EQ(files.first(3),
        (QStringList { "2026-12-16_070033.csv", "2026-12-16_070036.csv", "2026-12-16_070039.csv" }));
    EXPECT_TRUE(failures->isEmpty());
}

// Root writes into read-only folders; as root the test writes as an ordinary user.
class UnprivilegedWrites {
public:
    UnprivilegedWrites()
    {
        // Only the effective user changes, so that root can be taken back. If the switch fails,
        // dropped_ stays false and nothing is restored.
        if (geteuid() == 0 && seteuid(65534) == 0)
            dropped_ = true;
    }
    ~UnprivilegedWrites()
    {
        if (dropped_) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    UnprivilegedWrites(const UnprivilegedWrites &) = delete;
    UnprivilegedWrites &operator=(const UnprivilegedWrites &) = delete;

private:
    bool dropped_ = false;
};

TEST_F(RecorderTest, AReadOnlyFolderGivesOneMessageAndTheRecordGoesOnInMemory)
{
    ASSERT_TRUE(QDir().mkpath(historyFolder()));
    // The ordinary user must be able to pass through the scratch folder to reach the history
    // folder.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(historyFolder()).constData(), 0555), 0);
    makeRecorder(historyFolder());
    {
        const UnprivilegedWrites asUser;
        for (int i = 0; i < 4; ++i)
            flipCycle();
    }
    ASSERT_EQ(failures->size(), 1);
    const QString message = failures->first().first().toString();
    EXPECT_TRUE(message.startsWith(
        "履歴ファイル \"" + historyFolder() + "/2026-12-16_054539.csv\" に書き込めません。"))
        << message.toStdString();
    EXPECT_EQ(recorder->record().size(), 64U);
    EXPECT_FALSE(recorder->file().writing());
}

TEST_F(RecorderTest, AFolderThatCannotBeMadeGivesOneMessage)
{
    // A plain file in the place of a parent folder stops a folder being made below it for root as
    // well, so no change of user is needed.
    writeFile(QStringLiteral("plain"), "a file where the folder's parent should be");
    makeRecorder(path(QStringLiteral("plain/history")));
    for (int i = 0; i < 4; ++i)
        flipCycle();
    ASSERT_EQ(failures->size(), 1);
    EXPECT_TRUE(failures->first().first().toString().contains("フォルダを作成できません"));
    EXPECT_EQ(recorder->record().size(), 64U);
}

TEST_F(RecorderTest, AFullDiskGivesOneMessageKeepsTheLinesWrittenAndTriesAgainAtTheNextOpen)
{
    makeRecorder(historyFolder());
    {
        // The header and five cycles come to 2892 bytes (44 + 640 + 560 + 544 + 560 + 544). The
        // sixth needs 560 more and is cut at 3000; the two after it reach only the record in
        // memory. The limit ends with the block.
        const test::FileSizeLimit fullDisk(3000);
        for (int i = 0; i < 8; ++i)
            flipCycle();
    }
    ASSERT_EQ(failures->size(), 1);
    const QByteArray bytes = fileBytes(historyFolder() + "/" + recordFiles().first());
    EXPECT_EQ(bytes.size(), 3000);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF時刻"));
    EXPECT_EQ(recorder->record().size(), 8U * 16);

    // The clock is in a later second, so the new file gets a name of its own; the open makes the
    // recorder try again, now without the limit.
    now += 1000;
    cycle.linkOpened();
    flipCycle();
    EXPECT_EQ(failures->size(), 1);
    EXPECT_EQ(recordFiles().size(), 2);
}

// A real process recording cycle after cycle, killed without warning: every cycle it
// reported complete has all its lines in the file, and no line is cut.
TEST_F(RecorderTest, AKilledProcessLeavesEveryCompletedCycleInTheFile)
{
    const long completed = test::killRecorderAfter(historyFolder(), 20);
    ASSERT_GE(completed, 20);

    const QStringList files = recordFiles();
    ASSERT_EQ(files.size(), 1);
    const QByteArray bytes = fileBytes(historyFolder() + "/" + files.first());
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const QList<QByteArray> lines = bytes.split('\n');
    const qsizetype edgeLines = lines.size() - 2; // the header and the empty rest after the last break
    // At least, since the child may finish more cycles between its last report and the kill.
    EXPECT_GE(edgeLines, completed * 16);
    EXPECT_EQ(edgeLines % 16, 0) << "a cycle's lines reach the file together";
    // Index 0 is the header, so the first cycle takes 1 to 16 and the second begins at 17.
    EXPECT_TRUE(lines[1].endsWith(",0000,初期ON,ベルト①\r"));
    EXPECT_TRUE(lines[17].endsWith(",0000,OFF,ベルト①\r"));
}

} // namespace
} // namespace orvanel
