#include "KilledRecorder.h"
#include "history/CheckJournal.h"
#include "history/CheckSheet.h"
#include "history/CheckStore.h"
#include "history/Checklist.h"
#include "support/TempFiles.h"

#include <QDateTime>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

qint64 at(int minute)
{
    return QDateTime(QDate(2026, 12, 16), QTime(8, minute, 0)).toMSecsSinceEpoch();
}

// Checks kept in a scratch folder, opened and closed as the window does over days.
class CheckStoreTest : public test::FileTest {
protected:
    QString folder() const { return path(QStringLiteral("checks")); }
    QStringList checkFiles() const { return QDir(folder()).entryList(QDir::Files, QDir::Name); }

    // A checklist as a new program run has it, with the comment file loaded and read.
    std::unique_ptr<Checklist> open(
        const QString &listFile, const std::vector<IoListRow> &rows, CheckStoreLimits limits = {})
    {
        auto checklist = std::make_unique<Checklist>(CheckStore(folder(), limits), [this] { return now; });
        checklist->setIoList(rows);
        checklist->openList(listFile);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !checklist->loading(); }, 5000));
        return checklist;
    }

    static void cycle(
        Checklist &checklist, qint64 time, std::initializer_list<std::pair<RelayNumber, bool>> edges)
    {
        std::vector<HistoryEntry> entries;
        for (const auto &[relay, on] : edges)
            entries.push_back({ time, relay, on ? Change::On : Change::Off, QString() });
        checklist.noteChanges(entries);
    }

    // ON and OFF edges of the relay, and one more ON.
    void exercise(Checklist &checklist, RelayNumber relay)
    {
        cycle(checklist, now += 250, { { relay, true } });
        cycle(checklist, now += 250, { { relay, false } });
        cycle(checklist, now += 250, { { relay, true } });
    }

    const std::vector<IoListRow> list { { "0500", "搬送モーター" }, { "0501", "非常停止" },
        { "0502", "ランプ" } };
    QString listA = writeFile(QStringLiteral("a.csv"), "0500,motor\r\n");
    QString listB = writeFile(QStringLiteral("b.csv"), "0500,motor\r\n");
    qint64 now = at(0);
};

TEST_F(CheckStoreTest, ProgressAndMarksComeBackWhenTheSameFileIsOpenedAgain)
{
    CheckState before;
    {
        auto checklist = open(listA, list);
        exercise(*checklist, 500);
        const int row = 1;
        checklist->mark({ &row, 1 }, MarkKind::Failed, QStringLiteral("配線逆"), QStringLiteral("山田"));
        checklist->setPlcModel(QStringLiteral("KV-8000"));
        before = checklist->state();
    }
    now = at(600); // days later
    auto again = open(listA, list);
    EXPECT_TRUE(again->state() == before);
    EXPECT_EQ(again->summary(), (CheckSummary { 1, 1, 0, 1 }));
    EXPECT_EQ(again->state().device(501)->mark.note, "配線逆");
    EXPECT_EQ(again->state().plcModel, "KV-8000");
    EXPECT_EQ(again->state().edges().size(), 3U);
}

TEST_F(CheckStoreTest, TwoCommentFilesKeepTwoChecksThatNeverMix)
{
    auto checklist = open(listA, list);
    exercise(*checklist, 500);
    checklist->openList(listB);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checklist->loading(); }, 5000));
    EXPECT_EQ(checklist->summary().done, 0) << "b.csv has a check of its own";
    exercise(*checklist, 502);
    checklist->openList(listA);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checklist->loading(); }, 5000));
    EXPECT_TRUE(checklist->state().device(500)->seenOnAndOff());
    EXPECT_EQ(checklist->state().device(502)->edges, 0U);
    checklist.reset();
    EXPECT_EQ(CheckStore(folder()).read(listB)->device(502)->edges, 3U);
    EXPECT_EQ(CheckStore(folder()).read(listB)->device(500)->edges, 0U);
}

TEST_F(CheckStoreTest, EditsOfTheTableKeepProgressAddFreshDevicesAndKeepRemovedOnesAside)
{
    {
        auto checklist = open(listA, list);
        exercise(*checklist, 500);
        exercise(*checklist, 501);
        // The next day's table: 0500's comment changed, 0501 gone, 0503 new.
        const std::vector<IoListRow> edited { { "0500", "搬送モーター（新）" }, { "0502", "ランプ" },
            { "0503", "追加センサ" } };
        checklist->setIoList(edited);
        EXPECT_EQ(checklist->summary(), (CheckSummary { 1, 0, 0, 2 }));
    }
    auto again
        = open(listA, { { "0500", "搬送モーター（新）" }, { "0502", "ランプ" }, { "0503", "追加センサ" } });
    const CheckState &state = again->state();
    ASSERT_EQ(state.listed().size(), 3U);
    EXPECT_EQ(state.listed()[0].comment, "搬送モーター（新）");
    EXPECT_EQ(state.listed()[0].edges, 3U);
    EXPECT_EQ(state.listed()[2].edges, 0U);
    ASSERT_NE(state.device(501), nullptr) << "kept aside";
    EXPECT_TRUE(state.device(501)->seenOnAndOff());
    // The device comes back with its progress.
    again->setIoList(list);
    EXPECT_EQ(again->summary(), (CheckSummary { 2, 0, 0, 1 }));
}

// The table gained a device since the check was kept, and the phone marks it while the kept
// check is still being read: the mark lands once the check is there, and lasts.
TEST_F(CheckStoreTest, AMarkMadeWhileTheCheckIsReadIsKeptOnADeviceTheKeptCheckDidNotList)
{
    open(listA, { list[0], list[1] }).reset();
    auto checklist = std::make_unique<Checklist>(CheckStore(folder()), [this] { return now; });
    checklist->setIoList(list);
    checklist->openList(listA);
    ASSERT_TRUE(checklist->loading());
    const RelayNumber added = 502;
    checklist->markRelays({ &added, 1 }, MarkKind::Failed, QStringLiteral("断線"), QStringLiteral("山田"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checklist->loading(); }, 5000));
    EXPECT_EQ(checklist->state().device(502)->mark.note, "断線");
    EXPECT_EQ(checklist->summary(), (CheckSummary { 0, 1, 0, 2 }));
    checklist.reset();
    EXPECT_EQ(open(listA, list)->state().device(502)->mark.kind, MarkKind::Failed);
}

TEST_F(CheckStoreTest, ATableNeverSavedHasItsOwnCheckUntilItIsSaved)
{
    {
        auto checklist = open(QString(), list);
        exercise(*checklist, 500);
    }
    {
        auto checklist = open(QString(), list);
        EXPECT_EQ(checklist->summary().done, 1) << "the unsaved table's check lasts too";
        checklist->listSaved(listB);
    }
    EXPECT_EQ(CheckStore(folder()).read(listB)->device(500)->edges, 3U);
    EXPECT_EQ(CheckStore(folder()).read(listB)->listFile, listB);
    EXPECT_FALSE(CheckStore(folder()).read(QString())) << "the next unsaved table begins afresh";
}

TEST_F(CheckStoreTest, ANewCheckStartsOverAndTheOldOneStaysReadable)
{
    auto checklist = open(listA, list);
    exercise(*checklist, 500);
    now = at(30);
    checklist->startNewCheck();
    exercise(*checklist, 501);
    checklist.reset();

    const CheckState current = *CheckStore(folder()).read(listA);
    EXPECT_EQ(current.started, at(30));
    EXPECT_EQ(current.device(500)->edges, 0U);
    EXPECT_EQ(current.device(501)->edges, 3U);
    const QStringList old = checkFiles().filter(QStringLiteral(".20261216-0830"));
    ASSERT_EQ(old.size(), 1) << checkFiles().join(' ').toStdString();
    const std::optional<CheckRead> kept = readCheckPath(QDir(folder()).filePath(old.first()));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->state.device(500)->edges, 3U);
    EXPECT_EQ(kept->state.device(501)->edges, 0U);
}

TEST_F(CheckStoreTest, WhatTheCheckIsOfLastsAndANewCheckOfTheListKeepsAllButTheNames)
{
    const CheckHeader header { "第3ライン", "東邦精機", "E-1234", "C", "192.168.0.10", "佐藤", "高橋" };
    open(listA, list)->setHeader(header);
    auto again = open(listA, list);
    EXPECT_EQ(again->state().header, header);
    EXPECT_EQ(readCheckFile(compactedCheckFile(again->state()))->state.header, header);
    again->startNewCheck();
    again.reset();
    EXPECT_EQ(CheckStore(folder()).read(listA)->header,
        (CheckHeader { "第3ライン", "東邦精機", "E-1234", "C", "192.168.0.10", "", "" }));
}

// What the sheet prints beyond progress and marks is kept with the check, so that a sheet
// made after a restart, or of a compacted journal, prints the same: every mark with who and
// when, the edges the PC's 反転 wrote, the outages, the list's digest as read, the PLC's
// answer and the slowest reading.
TEST_F(CheckStoreTest, WhatTheSheetPrintsComesBackAfterARestartAndAfterCompaction)
{
    const QString digest = QStringLiteral("ab").repeated(32);
    CheckState before;
    {
        auto checklist = std::make_unique<Checklist>(CheckStore(folder()), [this] { return now; });
        checklist->setIoList(list);
        checklist->openList(listA, digest);
        checklist->setPlcModel(QStringLiteral("KV-7000"));
        checklist->setPlcAnswer(QStringLiteral("KV-7500（?K 55）"));
        checklist->noteRhythm(250, 500);
        checklist->noteRhythm(200, 400); // faster: the slowest stays
        ASSERT_TRUE(QTest::qWaitFor([&] { return !checklist->loading(); }, 5000));
        const RelayNumber held = 501;
        checklist->markRelays(
            { &held, 1 }, MarkKind::OnHold, QStringLiteral("真空ポンプ未設置"), QStringLiteral("田中"));
        checklist->noteInversion(500);
        cycle(*checklist, now += 250, { { 500, true } });
        checklist->noteInversion(500);
        cycle(*checklist, now += 250, { { 500, false } });
        cycle(*checklist, now += 6000, { { 501, true } }); // long after any 反転
        cycle(*checklist, now += 250, { { 501, false } });
        checklist->noteLinkLost(now += 1000, QStringLiteral("PLC が応答しません"));
        checklist->noteLinkBack(now += 36000);
        before = checklist->state();
    }
    EXPECT_EQ(before.device(500)->byInversion, FirstOnInverted | FirstOffInverted);
    EXPECT_EQ(before.device(501)->byInversion, 0);
    EXPECT_EQ(before.device(501)->result(), CheckResult::Done);
    ASSERT_EQ(before.device(501)->marks.size(), 1U);
    EXPECT_EQ(before.device(501)->marks[0].who, "田中");
    ASSERT_EQ(before.outages().size(), 1U);
    EXPECT_EQ(before.outages()[0].back - before.outages()[0].lost, 36000);
    EXPECT_EQ(before.rhythm, (ReadRhythmKept { 250, 500 }));

    now = at(600); // days later
    auto again = open(listA, list);
    EXPECT_TRUE(again->state() == before);
    EXPECT_EQ(again->state().listDigest, digest);
    EXPECT_EQ(again->state().plcAnswer, "KV-7500（?K 55）");
    const CheckState compacted = readCheckFile(compactedCheckFile(before))->state;
    EXPECT_TRUE(compacted == before);
    EXPECT_EQ(checkSheet(compacted, now).rows[1].history, checkSheet(before, now).rows[1].history);

    // A mark taken back and given again: the compacted journal keeps every step.
    const RelayNumber relay = 502;
    again->markRelays({ &relay, 1 }, MarkKind::Failed, QStringLiteral("断線"), QStringLiteral("田中"));
    again->markRelays({ &relay, 1 }, MarkKind::None, {}, QStringLiteral("山田"));
    again->markRelays({ &relay, 1 }, MarkKind::Excluded, {}, QStringLiteral("山田"));
    const CheckState marked = again->state();
    EXPECT_EQ(readCheckFile(compactedCheckFile(marked))->state.device(502)->marks, marked.device(502)->marks);
    EXPECT_EQ(marked.device(502)->marks.size(), 3U);
}

// The same list copied to another folder has no check of its own: the check kept for its
// devices is offered before anything is checked anew, and continued with what was noted
// meanwhile; a list of other devices is offered nothing.
TEST_F(CheckStoreTest, AListOpenedFromAnotherFolderIsOfferedTheCheckOfItsDevices)
{
    const CheckHeader header { "第3ライン", "東邦精機", "E-1234", "C", "192.168.0.10", "", "" };
    {
        auto checklist = open(listA, list);
        checklist->setHeader(header);
        exercise(*checklist, 500);
    }
    QDir().mkpath(path(QStringLiteral("usb")));
    const QString copy = writeFile(QStringLiteral("usb/a.csv"), "0500,motor\r\n");
    auto checklist = std::make_unique<Checklist>(CheckStore(folder()), [this] { return now; });
    QSignalSpy offered(checklist.get(), &Checklist::keptCheckFound);
    checklist->setIoList(list);
    checklist->openList(copy);
    ASSERT_TRUE(offered.wait(5000)) << "a new check never begins without a word";
    const auto kept = offered.first().first().value<KeptCheck>();
    EXPECT_EQ(kept.header, header);
    EXPECT_EQ(kept.listFile, listA);
    EXPECT_EQ(kept.summary.done, 1);
    EXPECT_EQ(checklist->summary().done, 0) << "nothing is taken before the answer";

    exercise(*checklist, 502); // while the question waits
    checklist->continueKeptCheck(kept);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checklist->loading(); }, 5000));
    EXPECT_EQ(checklist->state().header, header);
    EXPECT_EQ(checklist->state().listFile, copy);
    EXPECT_TRUE(checklist->state().device(500)->seenOnAndOff());
    EXPECT_TRUE(checklist->state().device(502)->seenOnAndOff()) << "what was noted meanwhile";
    exercise(*checklist, 501);
    checklist.reset();
    EXPECT_EQ(CheckStore(folder()).read(copy)->summary(), (CheckSummary { 3, 0, 0, 0 }));
    EXPECT_FALSE(CheckStore(folder()).read(listA)) << "one check, following its list";

    // Back at the first place, the check is offered there again; another list gets none.
    auto back = std::make_unique<Checklist>(CheckStore(folder()), [this] { return now; });
    QSignalSpy offeredBack(back.get(), &Checklist::keptCheckFound);
    back->setIoList(list);
    back->openList(listA);
    ASSERT_TRUE(offeredBack.wait(5000));
    EXPECT_EQ(offeredBack.first().first().value<KeptCheck>().listFile, copy);
    QSignalSpy offeredOther(back.get(), &Checklist::keptCheckFound);
    back->openList(listB);
    back->setIoList(std::vector<IoListRow> { { "0600", "別の機械" } });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !back->loading(); }, 5000));
    back->waitWritten();
    QTest::qWait(50);
    EXPECT_EQ(offeredOther.size(), 0);
}

// A power cut leaves a record cut short at the end of the journal: it is dropped, and what
// comes after is written where it was.

// A kept check gone by the time the answer comes cannot be taken: that is said, and the
// check begun for the copy goes on being written.
TEST_F(CheckStoreTest, AKeptCheckGoneWhenTakenLeavesTheBegunOneWritten)
{
    {
        auto checklist = open(listA, list);
        exercise(*checklist, 500);
    }
    QDir().mkpath(path(QStringLiteral("usb")));
    const QString copy = writeFile(QStringLiteral("usb/a.csv"), "0500,motor\r\n");
    auto checklist = std::make_unique<Checklist>(CheckStore(folder()), [this] { return now; });
    QSignalSpy offered(checklist.get(), &Checklist::keptCheckFound);
    QSignalSpy failed(checklist.get(), &Checklist::storeFailed);
    checklist->setIoList(list);
    checklist->openList(copy);
    ASSERT_TRUE(offered.wait(5000));
    const auto kept = offered.first().first().value<KeptCheck>();
    ASSERT_TRUE(QFile::remove(kept.file));

    exercise(*checklist, 502);
    checklist->continueKeptCheck(kept);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checklist->loading(); }, 5000));
    exercise(*checklist, 501);
    checklist->waitWritten();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().first().toString().contains(u"引き継げません"));
    checklist.reset();
    EXPECT_EQ(CheckStore(folder()).read(copy)->summary(), (CheckSummary { 2, 0, 0, 1 }));
}
TEST_F(CheckStoreTest, ARecordCutShortIsDroppedAndTheJournalGoesOn)
{
    {
        auto checklist = open(listA, list);
        exercise(*checklist, 500);
    }
    const QString file = CheckStore(folder()).checkFile(listA);
    const QByteArray whole = test::readBytes(file);
    const QByteArray lastRecord = edgesRecord(now, std::vector<CheckEdge> { { now, 502, true } });
    test::writeBytes(file, whole + lastRecord.left(lastRecord.size() - 3));
    {
        auto checklist = open(listA, list);
        EXPECT_EQ(checklist->state().device(500)->edges, 3U);
        EXPECT_EQ(checklist->state().device(502)->edges, 0U);
        exercise(*checklist, 501);
    }
    const std::optional<CheckRead> read = readCheckPath(file);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->tailDropped());
    EXPECT_EQ(read->state.device(501)->edges, 3U);

    test::writeBytes(file, "not a check at all");
    auto fresh = open(listA, list);
    EXPECT_EQ(fresh->summary().done, 0);
    EXPECT_EQ(checkFiles().filter(QStringLiteral(".damaged")).size(), 1) << "kept for whoever wants to look";
}

// Each edit of the table writes the list anew; compacting keeps only the last.
TEST_F(CheckStoreTest, TheJournalIsCompactedAndTheFolderKeepsItsBound)
{
    const CheckStoreLimits limits { 3, 2048 };
    CheckState before;
    {
        auto checklist = open(listA, list, limits);
        exercise(*checklist, 500);
        for (int edit = 0; edit < 500; ++edit) {
            now += 1000;
            const std::vector<IoListRow> edited { { "0500", QStringLiteral("搬送モーター %1").arg(edit) },
                { "0501", "非常停止" } };
            checklist->setIoList(edited);
        }
        checklist->waitWritten();
        EXPECT_LT(QFileInfo(CheckStore(folder()).checkFile(listA)).size(), 4096);
        before = checklist->state();
    }
    EXPECT_TRUE(*CheckStore(folder()).read(listA) == before);
    EXPECT_EQ(before.listed()[0].comment, "搬送モーター 499");

    for (int file = 0; file < 5; ++file)
        open(writeFile(QStringLiteral("list%1.csv").arg(file), "0500,x\r\n"), list, limits);
    EXPECT_EQ(checkFiles().size(), 3);
}

TEST_F(CheckStoreTest, AFolderThatCannotBeWrittenIsToldOnceAndTheCheckGoesOn)
{
    writeFile(QStringLiteral("checks"), "a file where the folder should be");
    auto checklist = std::make_unique<Checklist>(CheckStore(folder()), [this] { return now; });
    checklist->waitWritten();
    QSignalSpy failures(checklist.get(), &Checklist::storeFailed);
    checklist->setIoList(list);
    checklist->openList(listA);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checklist->loading(); }, 5000));
    exercise(*checklist, 500);
    checklist->waitWritten();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().first().toString().contains("書き込めません"));
    EXPECT_EQ(checklist->summary().done, 1);
}

// A real process noting cycle after cycle, killed without warning: every cycle it reported
// complete is in its check, and so is the mark it made first.
TEST_F(CheckStoreTest, AKilledProcessLeavesEveryCompletedCycleInItsCheck)
{
    const QString records = path(QStringLiteral("history"));
    const long completed = test::killRecorderAfter(records, 20);
    ASSERT_GE(completed, 20);

    const std::optional<CheckState> kept = CheckStore(records + QStringLiteral("/checks")).read(QString());
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->listed().size(), 16U);
    // The first cycle reports the starting states, each later one an edge of every relay.
    for (const DeviceCheck &device : kept->listed()) {
        EXPECT_GE(device.edges, std::uint32_t(completed - 1)) << device.relay;
        EXPECT_TRUE(device.seenOnAndOff());
    }
    EXPECT_EQ(kept->listed()[15].mark.kind, MarkKind::Excluded);
    EXPECT_EQ(kept->listed()[15].mark.who, "child");
    EXPECT_EQ(kept->summary(), (CheckSummary { 15, 0, 1, 0 }));
}

} // namespace
} // namespace orvanel
