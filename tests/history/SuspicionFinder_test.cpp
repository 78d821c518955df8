/*
 * Tests how suspicions about the wiring are found in a stream of relay changes, and how they are
 * then kept and dismissed. The first test feeds small timed records straight to the finder. The
 * fixture's tests go through a Checklist whose clock is the member now, so time passes only when a
 * test adds to it, and they reopen the same folder to see what was stored. The last test cuts down
 * a stored record by hand to check that the shorter form still reads.
 */
#include "history/CheckJournal.h"
#include "history/CheckStore.h"
#include "history/Checklist.h"
#include "history/SuspicionFinder.h"
#include "support/TempFiles.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>
#include <map>
#include <tuple>
#include <zlib.h>

namespace orvanel {
namespace {

const qint64 kStart = QDateTime(QDate(2026, 12, 16), QTime(8, 0)).toMSecsSinceEpoch();

// A small record: the listed devices that changed at each moment (ms after the start), the
// device awaited from the start, if any, and the devices the guide moved on to after the
// cycle at a moment.
struct RecordCase {
    const char *name;
    std::optional<RelayNumber> awaited;
    // Keyed by ms after the start. The feeding loop looks for exact multiples of 250, so a cycle
    // or guide move at another time would never be fed. There must be at least one cycle, as the
    // last one sets the end of the run.
    std::map<int, std::vector<RelayNumber>> cycles;
    QStringList expected;
    std::map<int, RelayNumber> guide = {};
};

// Feeds the record as the monitor does, a cycle every 250 ms until 3 s after its last
// change, and gives the reasons found.
QStringList suspectsOf(const RecordCase &record)
{
    SuspicionFinder detector;
    detector.setAwaited(record.awaited);
    QStringList reasons;
    // A wrong device is reported only once the awaited one has stayed still for 2 s, so the run
    // goes on past the last change to let that wait end.
    const int end = record.cycles.rbegin()->first + 3000;
    for (int ms = 0; ms <= end; ms += 250) {
        const auto cycle = record.cycles.find(ms);
        // A moment without changes still passes the time on, which is what lets a wait run out.
        // The span does not own the findings, so they are read before the detector is called
        // again.
        const std::span<const SuspectFinding> found = cycle == record.cycles.end()
            ? detector.noteTime(kStart + ms)
            : detector.noteCycle(kStart + ms, cycle->second);
        for (const SuspectFinding &finding : found)
            reasons << suspectReason(finding.suspect);
        // Moved after the cycle is judged: with a move to 501 at 250, the change of 500 at 250
        // still counts as the awaited one, and 501 is awaited from the next cycle on.
        const auto moved = record.guide.find(ms);
        if (moved != record.guide.end())
            detector.setAwaited(moved->second);
    }
    return reasons;
}

TEST(SuspicionFinder, FindsEachSuspectFromASmallRecordAndNoneFromACleanOne)
{
    // Several cases sit on either side of a limit. The awaited device following at 2000 ms exactly
    // still clears the other one. After a move at 250, a change of 502 at 1750 comes 1500 ms after
    // the finished device and is let pass, but at 2500 it comes 2250 ms after and is reported; 500
    // changing at 1000 bridges that gap. Six edges from 0 to 1250 are chattering, and the seventh
    // adds no second reason; at 500 ms spacing no 2 s holds more than five. One change apart
    // clears a pair for good, even with four changes together.
    const RecordCase cases[] {
        { "clean: each device alone, the awaited one among them", 500,
            { { 0, { 500 } }, { 500, { 500 } }, { 3000, { 501 } }, { 3250, { 500 } }, { 6000, { 502 } },
                { 6500, { 500 } } },
            {} },
        { "wrong device", 500, { { 0, { 501 } } }, { "0501 が変化しました (確認中: 0500)" } },
        { "the awaited device followed within 2 s", 500, { { 0, { 501 } }, { 2000, { 500 } } }, {} },
        { "the awaited device led within 2 s", 500, { { 0, { 500 } }, { 1750, { 501 } } }, {} },
        { "nothing awaited", std::nullopt, { { 0, { 501 } } }, {} },
        { "the device just done, pressed again while the next is awaited", 500,
            { { 0, { 500 } }, { 250, { 500 } }, { 1000, { 500 } }, { 2500, { 500 } } }, {},
            { { 250, 501 } } },
        { "what the device just done moved, moving after it", 500,
            { { 0, { 500 } }, { 250, { 500 } }, { 1750, { 502 } } }, {}, { { 250, 501 } } },
        { "the device done before, silent for 2 s, changes again", 500,
            { { 0, { 500 } }, { 250, { 500 } }, { 2500, { 500 } } }, { "0500 が変化しました (確認中: 0501)" },
            { { 250, 501 } } },
        { "another device, after what the device done before moved had settled", 500,
            { { 0, { 500 } }, { 250, { 500 } }, { 2500, { 502 } } }, { "0502 が変化しました (確認中: 0501)" },
            { { 250, 501 } } },
        { "moving together three times", std::nullopt,
            { { 0, { 500, 501, 502 } }, { 1000, { 501, 500 } }, { 5000, { 500, 501 } } },
            { "0500 と 0501 が常に同時に変化しています" } },
        { "together twice only", std::nullopt, { { 0, { 500, 501 } }, { 1000, { 500, 501 } } }, {} },
        { "together but once apart", std::nullopt,
            { { 0, { 500, 501 } }, { 1000, { 500, 501 } }, { 2000, { 500 } }, { 3000, { 500, 501 } },
                { 4000, { 500, 501 } } },
            {} },
        { "chattering: six edges in 1.25 s", std::nullopt,
            { { 0, { 502 } }, { 250, { 502 } }, { 500, { 502 } }, { 750, { 502 } }, { 1000, { 502 } },
                { 1250, { 502 } }, { 1500, { 502 } } },
            { "0502 が 2 秒間に 6 回変化しました" } },
        { "six edges over 2.5 s", std::nullopt,
            { { 0, { 502 } }, { 500, { 502 } }, { 1000, { 502 } }, { 1500, { 502 } }, { 2000, { 502 } },
                { 2500, { 502 } } },
            {} },
    };
    for (const RecordCase &record : cases)
        EXPECT_EQ(suspectsOf(record), record.expected) << record.name;
}

// A check on the list 0500, 0501, 0502 kept in a scratch folder, its clock set by the test.
class SuspectCheckTest : public test::FileTest {
protected:
    std::unique_ptr<Checklist> open()
    {
        // The clock reads now at each call, so a test moves the time of a checklist that is
        // already open. Each call uses the same folder, so a later one finds what an earlier
        // checklist stored.
        auto checklist = std::make_unique<Checklist>(CheckStore(path("checks")), [this] { return now; });
        checklist->setIoList(list);
        checklist->openList(listFile);
        // Loading ends through the event loop, which qWaitFor keeps running. This is an EXPECT
        // because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !checklist->loading(); }, 5000));
        return checklist;
    }

    // 0501 changes while 0500 is awaited, and 0500 stays still for 2 s.
    void wrongDevice(Checklist &checklist)
    {
        checklist.setAwaited(500);
        now += 250;
        const HistoryEntry wrong { now, 501, Change::On, QString() };
        checklist.noteChanges({ &wrong, 1 });
        // 2250 ms after the wrong change, past the 2 s wait; noteTime then raises the suspect
        // without any further change.
        now += 2250;
        checklist.noteTime(now);
    }

    // Six edges of the relay, a cycle apart.
    void chatter(Checklist &checklist, RelayNumber relay)
    {
        // The first and sixth edges lie 5 × 250 = 1250 ms apart, well inside the 2 s in which six
        // edges count as chattering.
        for (int edge = 0; edge < 6; ++edge) {
            now += 250;
            const HistoryEntry entry { now, relay, edge % 2 == 0 ? Change::On : Change::Off, QString() };
            checklist.noteChanges({ &entry, 1 });
        }
    }

    static QString suspectCell(const Checklist &checklist, int row)
    {
        return checklist.index(row, Checklist::SuspectColumn).data().toString();
    }

    const std::vector<IoListRow> list { { "0500", "搬送モーター" }, { "0501", "非常停止" },
        { "0502", "ランプ" } };
    QString listFile = writeFile(QStringLiteral("list.csv"), "0500,motor\r\n");
    qint64 now = kStart;
};

TEST_F(SuspectCheckTest, ASuspectIsListedAgainstItsDevicesAndKeptWithTheCheckAcrossAReopen)
{
    CheckState before;
    {
        // The block destroys this checklist before the folder is opened again, so the state
        // compared below has come from the disk.
        auto checklist = open();
        QSignalSpy changed(checklist.get(), &Checklist::suspectsChanged);
        wrongDevice(*checklist);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(suspectCell(*checklist, 0), "0501 が変化しました (確認中: 0500)") << "the awaited device";
        EXPECT_EQ(suspectCell(*checklist, 1), "0501 が変化しました (確認中: 0500)")
            << "the device that changed";
        EXPECT_EQ(suspectCell(*checklist, 2), "");
        // The edge noted by wrongDevice is 2500 ms older than the first of these, too old to count
        // with them, so it takes all six to raise the second suspect.
        chatter(*checklist, 501);
        EXPECT_EQ(suspectCell(*checklist, 1),
            "0501 が変化しました (確認中: 0500) / 0501 が 2 秒間に 6 回変化しました");
        before = checklist->state();
    }
    auto again = open();
    EXPECT_TRUE(again->state() == before);
    ASSERT_EQ(again->state().suspects().size(), 2U);
    EXPECT_EQ(again->state().suspects()[1].kind, SuspectKind::Chattering);
    EXPECT_EQ(suspectCell(*again, 0), "0501 が変化しました (確認中: 0500)");
    chatter(*again, 501);
    EXPECT_EQ(again->state().suspects().size(), 2U) << "a suspect that stands is not raised twice";
    // A compacted journal holds the suspects too.
    EXPECT_TRUE(readCheckFile(compactedCheckFile(again->state()))->state == again->state());
}

TEST_F(SuspectCheckTest, OneSuspectOrAllOfAKindIsDismissedWithWhyWhoAndWhenAndKeptAcrossAReopen)
{
    auto checklist = open();
    wrongDevice(*checklist);
    chatter(*checklist, 501);
    // With 0500 still awaited, the changes of 0502 could raise a wrong-device suspect as well.
    // Awaiting nothing leaves exactly three: the wrong device, 0501 chattering and 0502
    // chattering, in that order.
    checklist->setAwaited(std::nullopt);
    chatter(*checklist, 502);
    // 0501 was the wrong device and chattered; 0502 chattered.
    const int row = 1;
    // The row's own suspects come first, then a choice for the whole kind, which also takes in
    // 0502 from another row. The wrong device is the only suspect of its kind and gets no such
    // choice.
    const std::vector<DismissalChoice> choices = checklist->dismissalChoices({ &row, 1 });
    ASSERT_EQ(choices.size(), 3U);
    EXPECT_EQ(choices[0].text, "0501 が変化しました (確認中: 0500)");
    EXPECT_EQ(choices[1].text, "0501 が 2 秒間に 6 回変化しました");
    EXPECT_EQ(choices[2].text, "「チャタリング」の疑いをすべて (2 件)");

    now += 1000;
    const qint64 dismissedAt = now;
    // The result counts the suspects newly dismissed. A second try on the same one gives 0 and
    // must leave the first note in place, which is checked after the reopen.
    EXPECT_EQ(checklist->dismissSuspects(
                  choices[1].suspects, QStringLiteral("振動で一時的"), QStringLiteral("山田")),
        1);
    EXPECT_EQ(
        checklist->dismissSuspects(choices[1].suspects, QStringLiteral("again"), QStringLiteral("山田")), 0);
    EXPECT_EQ(suspectCell(*checklist, 1), "0501 が変化しました (確認中: 0500)")
        << "the device's other suspect stands";
    EXPECT_EQ(suspectCell(*checklist, 2), "0502 が 2 秒間に 6 回変化しました");
    // This choice was made before any dismissal and still names both chattering suspects; 0501 is
    // already dismissed, so only 0502 counts.
    EXPECT_EQ(
        checklist->dismissSuspects(choices[2].suspects, QStringLiteral("盤の振動"), QStringLiteral("山田")),
        1)
        << "the one of its kind still standing";
    EXPECT_EQ(suspectCell(*checklist, 2), "");
    ASSERT_EQ(checklist->dismissalChoices({ &row, 1 }).size(), 1U);

    now += 250;
    const HistoryEntry oneMore { now, 502, Change::On, QString() };
    checklist->noteChanges({ &oneMore, 1 });
    EXPECT_EQ(checklist->state().suspects().size(), 3U)
        << "the edges before the dismissal are not counted again";
    // The single edge noted just before is the first of the new six, so the count is reached on
    // the fifth edge here, and the last one raises nothing more.
    chatter(*checklist, 502);
    EXPECT_EQ(checklist->state().suspects().size(), 4U) << "it chattered again after the dismissal";
    EXPECT_EQ(suspectCell(*checklist, 2), "0502 が 2 秒間に 6 回変化しました");
    // Destroyed first, so that the next checklist gets everything from the folder.
    checklist.reset();

    auto again = open();
    const std::vector<Suspect> &suspects = again->state().suspects();
    ASSERT_EQ(suspects.size(), 4U);
    EXPECT_EQ(std::tuple(suspects[1].dismissedBy, suspects[1].dismissedAt, suspects[1].dismissalNote),
        std::tuple(QStringLiteral("山田"), dismissedAt, QStringLiteral("振動で一時的")));
    EXPECT_EQ(suspects[2].dismissalNote, "盤の振動");
    // The wrong device was never dismissed, and the last suspect was raised after its kind had
    // been.
    EXPECT_FALSE(suspects[0].dismissed());
    EXPECT_FALSE(suspects[3].dismissed());
}

// A journal written before dismissals had a note ends the Suspect record after who.
TEST(SuspectRecords, AnOlderRecordWithoutANoteReadsAsDismissedWithoutOne)
{
    CheckState state;
    // The note must be four ASCII letters, as the cut below takes off exactly four bytes of text.
    const Suspect suspect { SuspectKind::Chattering, 502, -1, kStart, QStringLiteral("山田"), kStart + 1000,
        QStringLiteral("note") };
    // A record is a little-endian u32 payload size, the payload and a u32 CRC-32, so dropping 4
    // bytes in front and 4 behind leaves the payload.
    QByteArray record = suspectRecord(suspect);
    // Drop the note's text (a u32 size and 4 bytes) and frame the payload again.
    QByteArray payload = record.mid(4, record.size() - 8);
    payload.chop(4 + 4);
    char raw[4];
    qToLittleEndian(quint32(payload.size()), raw);
    QByteArray older(raw, 4);
    older.append(payload);
    // The checksum covers the payload alone, without the size, and has to be computed again for
    // the shortened one.
    qToLittleEndian(
        quint32(crc32(0, reinterpret_cast<const Bytef *>(payload.constData()), uInt(payload.size()))), raw);
    older.append(raw, 4);
    // The result is the number of bytes taken in; the full size means that the record was accepted
    // whole.
    ASSERT_EQ(applyCheckRecords(state, older), older.size());
    ASSERT_EQ(state.suspects().size(), 1U);
    EXPECT_EQ(state.suspects().front().dismissedBy, "山田");
    EXPECT_EQ(state.suspects().front().dismissalNote, "");
}

} // namespace
} // namespace orvanel
