/*
 * Checks the record of relay changes as a table model and as CSV text, and the traces a chart
 * draws from the same kind of entries. Appended entries count in size() at once but reach the
 * model's rows only when published, by publishPending() or by the interval, so shownRows()
 * publishes before it reads. The filter and the newest-first order shape the rows alone; csv()
 * ignores both. StateTraces is fed cycle by cycle and then asked for a relay's level at a given
 * time.
 */
#include "history/HistoryCsv.h"
#include "history/HistoryRecord.h"
#include "history/StateTraces.h"

#include <QDateTime>
#include <QTest>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

HistoryEntry entry(qint64 time, RelayNumber relay, Change change, const QString &comment = {})
{
    return { time, relay, change, comment };
}

// The rows once the entries appended so far are shown.
QStringList shownRows(HistoryRecord &record)
{
    record.publishPending();
    QStringList rows;
    for (int row = 0; row < record.rowCount(); ++row)
        rows << record.index(row, HistoryRecord::DeviceColumn).data().toString() + " "
                + record.index(row, HistoryRecord::ChangeColumn).data().toString();
    return rows;
}

TEST(HistoryRecord, ShowsTheNewestFirst)
{
    HistoryRecord record;
    // Within one cycle the order is turned round too: 0003 is appended before 0005 and so ends up
    // below it.
    const std::vector<HistoryEntry> first { entry(1, 3, Change::StartOn), entry(1, 5, Change::StartOn) };
    const std::vector<HistoryEntry> second { entry(2, 3, Change::Off) };
    record.append(first);
    record.append(second);
    EXPECT_EQ(shownRows(record), (QStringList { "0003 OFF", "0005 初期ON", "0003 初期ON" }));
    EXPECT_EQ(record.entry(0).relay, 3);
}

TEST(HistoryRecord, FiltersByDeviceOrCommentInAnyCaseAlsoWhileRecording)
{
    HistoryRecord record;
    const std::vector<HistoryEntry> entries { entry(1, 500, Change::On, "Conveyor motor"),
        entry(1, 1500, Change::On, "ランプ"), entry(2, 600, Change::On, "非常停止"),
        entry(2, 500, Change::Off, "Conveyor motor") };
    record.append(entries);
    // A bare 500 is found inside 1500 as well, while R500 and R0600 each name a single device.
    const struct {
        const char *filter;
        QStringList rows;
    } cases[] = {
        { "0500", { "0500 OFF", "0500 ON" } },
        { "500", { "0500 OFF", "1500 ON", "0500 ON" } },
        { "R500", { "0500 OFF", "0500 ON" } },
        { "R0600", { "0600 ON" } },
        { "MOTOR", { "0500 OFF", "0500 ON" } },
        { "停止", { "0600 ON" } },
        { "", { "0500 OFF", "0600 ON", "1500 ON", "0500 ON" } },
        { "nothing", {} },
    };
    for (const auto &c : cases) {
        record.setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(shownRows(record), c.rows) << c.filter;
    }
    // The filter stays set while more entries come: of the two, only the one of 1500 passes.
    record.setFilter(QStringLiteral("ランプ"));
    const std::vector<HistoryEntry> later { entry(3, 1500, Change::Off, "ランプ"), entry(3, 7, Change::On) };
    record.append(later);
    EXPECT_EQ(shownRows(record), (QStringList { "1500 OFF", "1500 ON" }));
}

TEST(HistoryRecord, KeepsTheNewestEntriesWithinItsBound)
{
    HistoryRecord record(nullptr, 3);
    // Every device here has a 0 in its number, so nothing is hidden and the bound is tried with a
    // filter in force: of 0001 to 0005 the first two must leave both the record and its rows.
    record.setFilter(QStringLiteral("0"));
    for (RelayNumber relay = 1; relay <= 5; ++relay) {
        const HistoryEntry one = entry(relay, relay, Change::On);
        record.append({ &one, 1 });
    }
    EXPECT_EQ(shownRows(record), (QStringList { "0005 ON", "0004 ON", "0003 ON" }));
    EXPECT_EQ(record.size(), 3U);
    record.clear();
    EXPECT_EQ(record.rowCount(), 0);
}

TEST(HistoryRecord, NewEntriesAppearInTheModelAtTheNextInterval)
{
    HistoryRecord record;
    const HistoryEntry one = entry(1, 3, Change::On);
    record.append({ &one, 1 });
    EXPECT_EQ(record.rowCount(), 0) << "not within the cycle";
    EXPECT_EQ(record.size(), 1U);
    // Waits with the event loop running, for twice the interval so that a slightly late timer does
    // not fail the test.
    QTest::qWait(HistoryRecord::kPublishIntervalMs * 2);
    EXPECT_EQ(record.rowCount(), 1);
}

TEST(HistoryRecord, SavesEveryEntryOldestFirst)
{
    HistoryRecord record;
    const std::vector<HistoryEntry> entries { entry(0, 3, Change::On, "a"), entry(0, 4, Change::Off, "b") };
    record.append(entries);
    // Hides 0003 from the rows; the CSV must hold it all the same.
    record.setFilter(QStringLiteral("0004"));
    const QByteArray csv = record.csv();
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF時刻,デバイス,変化,コメント\r\n"));
    // The expected time is made by a local-time conversion at run time, so the test holds in any
    // time zone.
    EXPECT_TRUE(csv.endsWith(",0003,ON,a\r\n"
        + QDateTime::fromMSecsSinceEpoch(0).toString("yyyy-MM-dd hh:mm:ss.zzz").toUtf8()
        + ",0004,OFF,b\r\n"));
}

// What a spreadsheet would take for a formula, or for a cell whose start a tab or CR hides,
// is written as text: a leading apostrophe, then the cell as it was.
TEST(HistoryCsv, CellsThatASpreadsheetWouldReadAsFormulasAreWrittenAsText)
{
    // The apostrophe goes on before quoting, so it stands inside the quotes. The CR forces quotes,
    // the tab does not. A = that comes later in the text, or after a space or an apostrophe,
    // leaves the cell as it was.
    const struct {
        QString cell;
        QByteArray written;
    } cases[] = {
        { QStringLiteral(R"x(=HYPERLINK("http://x","詳細"))x"), R"x("'=HYPERLINK(""http://x"",""詳細"")")x" },
        { QStringLiteral("@SUM(A1:A9)"), "'@SUM(A1:A9)" },
        { QStringLiteral("+cmd|' /C calc'!A0"), "'+cmd|' /C calc'!A0" },
        { QStringLiteral("-1+1"), "'-1+1" },
        { QStringLiteral("\t=1+1"), "'\t=1+1" },
        { QStringLiteral("\r=1+1"), "\"'\r=1+1\"" },
        { QStringLiteral("a=1+1"), "a=1+1" },
        { QStringLiteral("'=1+1"), "'=1+1" },
        { QStringLiteral(" =1"), " =1" },
        { QString(), "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(csvLine({ c.cell, QStringLiteral("x") }), c.written + ",x\r\n") << c.cell.toStdString();
}

TEST(HistoryRecord, AFormulaInACommentReachesTheSavedRecordAsText)
{
    HistoryRecord record;
    const std::vector<HistoryEntry> entries { entry(0, 3, Change::On, "=1+1") };
    record.append(entries);
    EXPECT_TRUE(record.csv().endsWith(",0003,ON,'=1+1\r\n"));
}

// The chart's traces: a starting cycle makes the window's relays known, others unknown.
TEST(StateTraces, StartingCyclesSetTheWindowAndEdgesStepWithin)
{
    StateTraces traces;
    const std::vector<HistoryEntry> start { entry(100, 3, Change::StartOn) };
    traces.noteCycle(100, CycleStart::Opened, 0, start);
    const std::vector<HistoryEntry> edges { entry(200, 3, Change::Off), entry(200, 5, Change::On) };
    traces.noteCycle(200, CycleStart::None, 0, edges);
    traces.noteCycle(300, CycleStart::HeadChanged, 1000, {});
    EXPECT_EQ(traces.levelAt(3, 99), Level::Unknown);
    EXPECT_EQ(traces.levelAt(3, 150), Level::On);
    EXPECT_EQ(traces.levelAt(3, 200), Level::Off);
    EXPECT_EQ(traces.levelAt(5, 250), Level::On);
    EXPECT_EQ(traces.levelAt(5, 300), Level::Unknown) << "outside the new window";
    // Nothing was noted for 1005, yet the cycle that moved the window to 1000 makes it known as
    // Off.
    EXPECT_EQ(traces.levelAt(1005, 300), Level::Off);
    // On at 100, Off at 200 and Unknown from 300, when the window left it.
    EXPECT_EQ(traces.steps(3).size(), 3U);
    // Drops the past before 400 but carries the level held at that time over the cut.
    traces.clear(400);
    EXPECT_EQ(traces.levelAt(1005, 400), Level::Off);
    EXPECT_EQ(traces.levelAt(1005, 399), Level::Unknown);
}

// Many relays moving for long: the traces keep their bound over all relays together,
// forget the oldest past first and keep what is known at the cut.
TEST(StateTraces, KeepTheirBoundOverAllRelaysForgettingTheOldestPast)
{
    // Twenty relays over 100 cycles make 2000 steps, five times the bound, so old steps have to go
    // on the way.
    constexpr std::size_t kBound = 400;
    constexpr RelayNumber kMoving = 20;
    constexpr RelayNumber kResting = 900; // ON once, never again
    constexpr RelayNumber kLeft = 901; // listed once, then no longer read
    StateTraces traces(kBound);
    const std::vector<HistoryEntry> start { entry(0, kResting, Change::On), entry(0, kLeft, Change::On) };
    traces.noteCycle(0, CycleStart::None, 0, start);
    const std::vector<RelayNumber> left { kLeft };
    // The last list names the relays no longer read, so 901 turns unknown at 10.
    traces.noteCycle(10, CycleStart::None, 0, {}, { {}, {}, left });
    std::size_t most = 0;
    qint64 time = 0;
    for (int cycle = 0; cycle < 100; ++cycle) {
        time = 1000 + cycle * 250;
        std::vector<HistoryEntry> edges;
        for (RelayNumber relay = 0; relay < kMoving; ++relay)
            edges.push_back(entry(time, relay, cycle % 2 == 0 ? Change::On : Change::Off));
        traces.noteCycle(time, CycleStart::None, 0, edges);
        most = std::max(most, traces.stepCount());
    }
    EXPECT_LE(most, kBound);
    EXPECT_GE(traces.stepCount(), kBound / 2) << "forgets a part, not all";
    std::size_t counted = traces.steps(kResting).size() + traces.steps(kLeft).size();
    for (RelayNumber relay = 0; relay < kMoving; ++relay) {
        counted += traces.steps(relay).size();
        EXPECT_EQ(traces.levelAt(relay, 1000), Level::Unknown) << "the oldest past is forgotten";
        // The last cycle is number 99, an odd one, at time 25750: Off there, and On at 25500.
        EXPECT_EQ(traces.levelAt(relay, time), Level::Off);
        EXPECT_EQ(traces.levelAt(relay, time - 250), Level::On);
    }
    // No relays but these 22 were fed, so their steps must add up to the total held against the
    // bound.
    EXPECT_EQ(counted, traces.stepCount());
    EXPECT_EQ(traces.levelAt(kResting, time), Level::On) << "a level held across the cut";
    EXPECT_EQ(traces.steps(kResting).size(), 1U);
    EXPECT_TRUE(traces.steps(kLeft).empty()) << "nothing known of it since the cut";
}

} // namespace
} // namespace orvanel
