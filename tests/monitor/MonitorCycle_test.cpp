/*
 * Drives the monitor cycle by hand against a simulated PLC and checks what it tells the view, its
 * observer and its stored state. A run reads the ten words from the view's head, compares their
 * 160 bits with those of the run before, shows the last edge and fills the grid. Listed relays
 * outside that window are read along and reach the observer alone. The tests set relays between
 * runs, so one run is one step of time; after moving the head between runs they call headChanged
 * before the next one, and linkOpened marks a new connection.
 */
#include "core/Errors.h"
#include "monitor/MonitorCycle.h"
#include "plc/SimulatedPlc.h"
#include "support/OneThreadCycle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>

namespace orvanel {
namespace {

// The window as the cycle sees it, with the rule that an unchanged text is not written.
struct FakeView : MonitorView {
    RelayNumber headRelay = 0;
    // The starting text is neither a relay number nor an edge, so a test that still finds it knows
    // that the cycle neither showed nor cleared a last change.
    QString lastRelay = QStringLiteral("Edit2");
    QString lastEdge = QStringLiteral("Edit2");
    std::optional<Edge> colour;
    QString comment;
    // Keyed by column and row, both counted from 1 for the relays: the column is the bit plus 1
    // and the row the word plus 1. With head 0, relay 0003 lies at (4, 1) and 0100 at (1, 2).
    std::map<std::pair<int, int>, QString> cells;
    std::map<int, QString> rowLabels;
    // Keeps each text in the order of the calls, so that a comment shown twice in one cycle can be
    // told from one shown once.
    QStringList commentsShown;

    RelayNumber head() const override { return headRelay; }
    void showLastChange(const QString &relay, Edge edge) override
    {
        lastRelay = relay;
        lastEdge = edge == Edge::On ? QStringLiteral("ON") : QStringLiteral("OFF");
        colour = edge;
    }
    void showLastChangeComment(const QString &text) override
    {
        comment = text;
        commentsShown << text;
    }
    void clearLastChange() override
    {
        lastRelay.clear();
        lastEdge.clear();
    }
    void setMonitorCell(int column, int row, const QString &text) override { cells[{ column, row }] = text; }
    void setRowLabel(int row, const QString &text) override { rowLabels[row] = text; }

    // A cell never written reads as empty, just like one written with an empty text. Where the
    // difference matters, the tests look at the size of cells.
    QString cell(int column, int row) const
    {
        const auto found = cells.find({ column, row });
        return found == cells.end() ? QString() : found->second;
    }
};

// Comments by relay number, as the comment table finds them.
struct FakeComments : CommentLookup {
    std::map<std::int32_t, QString> byRelay;

    QString commentOf(const QString &devStr) const override
    {
        const auto found = byRelay.find(integerOr(devStr, 0));
        return found == byRelay.end() ? QString() : found->second;
    }
};

using test::OneThreadCycle;

class MonitorCycleTest : public ::testing::Test {
protected:
    MonitorCycleTest()
    {
        plc.connect();
        comments.byRelay = { { 3, QStringLiteral("搬送モーター") }, { 912, QStringLiteral("非常停止") } };
    }

    // The PLC and the comments stand before the cycle because members are built in the order of
    // declaration and the cycle's initializer takes both. Tests change them later and the cycle
    // sees it.
    SimulatedPlc plc;
    FakeComments comments;
    OneThreadCycle cycle { plc, comments };
    FakeView view;
};

TEST_F(MonitorCycleTest, InactiveLinkReadsAndChangesNothing)
{
    plc.disconnect();
    // The relay is ON so that a cycle that read in spite of the closed link would have an edge to
    // show.
    plc.setRelay(3, 1);
    EXPECT_EQ(cycle.run(view), CycleResult::LinkDown);
    EXPECT_EQ(plc.readCount(), 0);
    EXPECT_TRUE(view.cells.empty());
    EXPECT_EQ(view.lastRelay, "Edit2");
}

TEST_F(MonitorCycleTest, QuietRelaysWriteEmptyCells)
{
    EXPECT_EQ(cycle.run(view), CycleResult::NoEdge);
    EXPECT_EQ(cycle.run(view), CycleResult::NoEdge);
    EXPECT_EQ(plc.readCount(), 2) << "the window's ten words in one request a cycle";
    // Ten words of 16 bits make 160 cells, each written although its text is empty.
    EXPECT_EQ(view.cells.size(), 160U);
    EXPECT_EQ(view.lastRelay, "Edit2");
}

// A cell is written only when its relay reads the same as in the cycle before; one with an edge is
// left as it was. The first run sets the OFF state to compare with, the second sees the edge and
// leaves the cell empty, the third finds the relay still ON and writes "0003".
TEST_F(MonitorCycleTest, RisingEdgeShowsAtOnceAndReachesTheGridOneCycleLater)
{
    cycle.run(view);
    plc.setRelay(3, 1);
    EXPECT_EQ(cycle.run(view), CycleResult::Edges);
    EXPECT_EQ(view.lastRelay, "0003");
    EXPECT_EQ(view.lastEdge, "ON");
    EXPECT_EQ(view.colour, Edge::On);
    EXPECT_EQ(view.comment, "搬送モーター");
    EXPECT_EQ(view.cell(4, 1), "");
    EXPECT_EQ(cycle.run(view), CycleResult::NoEdge);
    EXPECT_EQ(view.cell(4, 1), "0003");
}

// Two runs with both relays ON bring "0005" into its cell. Both then fall in one cycle: 0005 has
// index 5 and 0912 has index 9 * 16 + 12 = 156, so 0912 is shown last, and only its comment may be
// shown.
TEST_F(MonitorCycleTest, LastEdgeInIndexOrderWinsAndIsShownOnceWithItsComment)
{
    plc.setRelay(5, 1);
    plc.setRelay(912, 1);
    cycle.run(view);
    cycle.run(view);
    view.commentsShown.clear();
    plc.setRelay(5, 0);
    plc.setRelay(912, 0);
    EXPECT_EQ(cycle.run(view), CycleResult::Edges);
    EXPECT_EQ(view.lastRelay, "0912");
    EXPECT_EQ(view.lastEdge, "OFF");
    EXPECT_EQ(view.colour, Edge::Off);
    EXPECT_EQ(view.commentsShown, (QStringList { QStringLiteral("非常停止") }));
    EXPECT_EQ(view.cell(6, 1), "0005") << "a falling edge keeps the number one more cycle";
    cycle.run(view);
    EXPECT_EQ(view.cell(6, 1), "");
}

// The relay reads ON in one cycle and OFF in the next, so both cycles have an edge and neither
// writes the cell. The last change still shows the pulse.
TEST_F(MonitorCycleTest, OneCyclePulseNeverReachesTheGrid)
{
    cycle.run(view);
    plc.setRelay(7, 1);
    cycle.run(view);
    plc.setRelay(7, 0);
    cycle.run(view);
    EXPECT_EQ(view.cell(8, 1), "");
    EXPECT_EQ(view.lastEdge, "OFF");
}

TEST_F(MonitorCycleTest, WordsAreUnsignedAndHighBitsDropped)
{
    view.headRelay = 1000;
    plc.setRelay(1215, 1);
    cycle.run(view);
    // Relay 1215 is bit 15 of the third word from head 1000, so its index is 2 * 16 + 15 = 47. Bit
    // 15 alone must stay 0x8000 and not turn into a negative number.
    EXPECT_EQ(cycle.state().readWords[2], 0x8000);
    EXPECT_EQ(cycle.state().bits[2 * 16 + 15], 1);
    EXPECT_EQ(view.lastRelay, "1215");
}

// Answers relay 0000 with 65537, which is 0x10001 and wider than a device word. Word reads must
// pass through readDevice for this value to appear, which is why readWords goes past SimulatedPlc
// to the word by word reading of PlcAccess.
class WideWordPlc : public SimulatedPlc {
public:
    WideWordPlc() { setReadCost({ 1, std::chrono::microseconds(2000), {} }); }
    std::int32_t readDevice(DeviceKind kind, const RelayAddress &relay) override
    {
        // The value is dropped, but the call keeps the base's count of reads, which the test
        // expects to be 10.
        SimulatedPlc::readDevice(kind, relay);
        return relay.text() == u"0000" ? 65537 : 0;
    }
    // A word at a time, as a link without consecutive reads does.
    void readWords(const RelayAddress &first, std::span<std::uint16_t> words) override
    {
        PlcAccess::readWords(first, words);
    }
};

TEST(MonitorCycleWords, Word65537KeepsOnlyItsLow16Bits)
{
    WideWordPlc plc;
    plc.connect();
    FakeComments comments;
    OneThreadCycle cycle(plc, comments);
    FakeView view;
    cycle.run(view);
    EXPECT_EQ(plc.readCount(), 10);
    EXPECT_EQ(cycle.state().readWords[0], 1);
    EXPECT_EQ(std::count(cycle.state().bits.begin(), cycle.state().bits.end(), 1), 1);
    EXPECT_EQ(view.lastRelay, "0000");
}

// The first cycle leaves relay 0000 ON in the stored state. The PLC then changes two words, at 0
// and 500, and refuses the read, so any trace of 0x0003 or 0x0010 would show a cycle that stored
// before its reads had succeeded.
TEST_F(MonitorCycleTest, AFailedReadStoresNothingAndKeepsTheStates)
{
    plc.setWord(0, 0x0001);
    cycle.run(view);
    const auto cellsBefore = view.cells;
    plc.setWord(0, 0x0003);
    plc.setWord(500, 0x0010);
    // Counted from this call: the first cycle has already made a read, and the next one is the one
    // that fails.
    plc.failReadNumber(1);
    EXPECT_THROW(cycle.run(view), PlcError);
    const MonitorState &state = cycle.state();
    EXPECT_EQ(state.readWords[0], 0x0001) << "none of the ten words is stored";
    EXPECT_EQ(state.readWords[5], 0);
    EXPECT_EQ(state.bits[1], 0);
    EXPECT_EQ(state.prevBits[0], 1);
    EXPECT_EQ(view.cells, cellsBefore);
}

struct SlowPlcCase {
    int msPerRead;
    int readsBeforeTheEnd; // 0: the cycle completes
    const char *message;
};

// A PLC that answers each read just within its own time limit still may not hold the
// window: the reads of one cycle together end it after 2 s.
TEST_F(MonitorCycleTest, ReadsTakingMoreThanTwoSecondsTogetherEndTheCycle)
{
    // The limit is passed only by more than 2 s, and it is checked after each read. Ten reads of
    // 200 ms take exactly 2.0 s and complete; at 300 ms the seventh read reaches 2.1 s, at 900 ms
    // the third reaches 2.7 s.
    for (const SlowPlcCase &c : { SlowPlcCase { 200, 0, "" },
             SlowPlcCase { 300, 7,
                 "7 回の読み出しに 2.1 秒 (1 回 0.30 秒) かかりました。1 サイクルの読み出しは 2 秒までです" },
             SlowPlcCase { 900, 3, "PLC の応答が遅すぎます: 3 回の読み出しに 2.7 秒 (1 回 0.90 秒)" },
             SlowPlcCase { 2500, 1, "1 回の読み出しに 2.5 秒" } }) {
        SimulatedPlc slowPlc;
        slowPlc.setReadCost({ 1, std::chrono::microseconds(2000), {} }); // ten requests a cycle
        slowPlc.connect();
        // An ON relay gives the completed cycle an edge to return, and would leave 1 in
        // readWords[0] if a cycle cut short stored what it had read.
        slowPlc.setWord(0, 0x0001);
        // Time passes only while the PLC reads.
        OneThreadCycle slowCycle(
            slowPlc, comments, [&] { return std::int64_t { slowPlc.readCount() } * c.msPerRead; });
        FakeView slowView;
        if (c.readsBeforeTheEnd == 0) {
            EXPECT_EQ(slowCycle.run(slowView), CycleResult::Edges) << c.msPerRead;
            continue;
        }
        try {
            slowCycle.run(slowView);
            ADD_FAILURE() << c.msPerRead << " ms a read: the cycle completed";
        } catch (const PlcError &error) {
            EXPECT_THAT(error.message().toStdString(), ::testing::HasSubstr(c.message));
        }
        EXPECT_EQ(slowPlc.readCount(), c.readsBeforeTheEnd);
        EXPECT_EQ(slowCycle.state().readWords[0], 0) << "nothing is stored";
        EXPECT_TRUE(slowView.cells.empty());
    }
}

// With the stored words and bits zeroed, 1005 counts as a rising edge although it was ON all
// along. That edge also leaves its cell unwritten, so the "0005" that two runs brought there
// survives the first cycle of the new window.
TEST_F(MonitorCycleTest, HeadChangeRelabelsAndResetsSoTheNextCycleSeesRisingEdges)
{
    plc.setRelay(5, 1);
    plc.setRelay(1005, 1);
    cycle.run(view);
    cycle.run(view);
    // Set by hand so that the reset of sentWords has something to clear.
    cycle.state().sentWords[0] = 0x1234;
    view.headRelay = 1000;
    cycle.headChanged(view);
    EXPECT_EQ(view.rowLabels[1], "1000");
    EXPECT_EQ(view.rowLabels[10], "1900");
    EXPECT_EQ(view.lastRelay, "");
    EXPECT_EQ(view.lastEdge, "");
    const MonitorState zero {};
    EXPECT_EQ(cycle.state().readWords, zero.readWords);
    EXPECT_EQ(cycle.state().sentWords, zero.sentWords);
    EXPECT_EQ(cycle.state().prevBits, zero.prevBits);

    EXPECT_EQ(cycle.run(view), CycleResult::Edges);
    EXPECT_EQ(view.lastRelay, "1005");
    EXPECT_EQ(view.cell(6, 1), "0005") << "the cell keeps the old window's text for one cycle";
}

// Every cycle the observer is told of, as "start head: relay ON|OFF|初期ON comment, ...",
// with what it says of the list and the reads.
struct CycleLog : CycleObserver {
    // The cycles and notices pile up over the runs, while the three lists of relays, the period
    // and the sure pulse hold the last reported cycle only.
    QStringList cycles;
    std::vector<RelayNumber> listed;
    std::vector<RelayNumber> begins;
    std::vector<RelayNumber> ends;
    std::optional<std::int64_t> period;
    std::optional<std::int64_t> surePulse;
    QStringList notices;

    void cycleCompleted(const CycleChanges &cycle) override
    {
        // Indexed by the number of the start kind, so the order must follow that enumeration: no
        // start, link opened, head changed.
        static const char *const starts[] = { "", "opened ", "head changed " };
        QStringList changes;
        // A change without a comment leaves a space at the end, which trimmed() takes off: "0100
        // ON". The cycle's own line is not trimmed, so one without changes reads "0000: ".
        for (const RelayChange &change : cycle.changes)
            changes << QStringLiteral("%1 %2 %3")
                           .arg(relayText(change.relay),
                               change.initial                ? QStringLiteral("初期ON")
                                   : change.edge == Edge::On ? QStringLiteral("ON")
                                                             : QStringLiteral("OFF"),
                               change.comment)
                           .trimmed();
        cycles << QStringLiteral("%1%2: %3")
                      .arg(
                          QLatin1String(starts[int(cycle.start)]), relayText(cycle.head), changes.join(", "));
        listed.assign(cycle.list.listed.begin(), cycle.list.listed.end());
        begins.assign(cycle.list.begins.begin(), cycle.list.begins.end());
        ends.assign(cycle.list.ends.begin(), cycle.list.ends.end());
        period = cycle.period;
        surePulse = cycle.surePulse;
        for (const QString &notice : cycle.notices)
            notices << notice;
    }
};

class ObservedCycleTest : public MonitorCycleTest {
protected:
    ObservedCycleTest() { cycle.setObserver(&log); }

    CycleLog log;
};

// The relays are set out of order, yet the report goes by relay number and holds all three changes
// of the second cycle. The first cycle after construction counts as opened, without a call of
// linkOpened.
TEST_F(ObservedCycleTest, EveryEdgeOfACycleIsReportedInRelayOrderWithItsComment)
{
    plc.setRelay(912, 1);
    cycle.run(view);
    plc.setRelay(3, 1);
    plc.setRelay(912, 0);
    plc.setRelay(100, 1);
    EXPECT_EQ(cycle.run(view), CycleResult::Edges);
    EXPECT_EQ(cycle.run(view), CycleResult::NoEdge);
    EXPECT_EQ(log.cycles,
        (QStringList { "opened 0000: 0912 初期ON 非常停止",
            "0000: 0003 ON 搬送モーター, 0100 ON, 0912 OFF 非常停止", "0000: " }));
    EXPECT_EQ(view.lastRelay, "0912") << "the window still shows only the last edge";
}

// The first cycle after OPEN or a head change reports the relays that are ON as its
// starting state, even those the window shows as no change, and none of its OFF edges.
TEST_F(ObservedCycleTest, StartingCyclesReportTheRelaysOnAfterOpenAndAfterAHeadChange)
{
    plc.setRelay(3, 1);
    plc.setRelay(5, 1);
    cycle.run(view);
    plc.setRelay(5, 0);
    plc.setRelay(1005, 1);
    // Relay 0005 has just gone OFF. The window keeps its previous bits over the new connection and
    // shows that edge; the observer starts afresh and hears of 0003 alone.
    cycle.linkOpened();
    EXPECT_EQ(cycle.run(view), CycleResult::Edges) << "the window still compares with the cycle before";
    EXPECT_EQ(view.lastRelay, "0005");
    view.headRelay = 1000;
    cycle.headChanged(view);
    cycle.run(view);
    // An opening and a head change come before the same cycle here, and the log calls it opened: a
    // head change does not replace an opening still to be reported.
    cycle.linkOpened();
    view.headRelay = 0;
    cycle.headChanged(view);
    cycle.run(view);
    EXPECT_EQ(log.cycles,
        (QStringList { "opened 0000: 0003 初期ON 搬送モーター, 0005 初期ON",
            "opened 0000: 0003 初期ON 搬送モーター", "head changed 1000: 1005 初期ON",
            "opened 0000: 0003 初期ON 搬送モーター" }));
}

// The opening is used up only by a cycle that completes, so the second run still reports 0003 as
// initially ON and not as an edge.
TEST_F(ObservedCycleTest, AFailedCycleReportsNothingAndTheNextStillStarts)
{
    plc.setRelay(3, 1);
    plc.failReadNumber(1);
    EXPECT_THROW(cycle.run(view), PlcError);
    cycle.run(view);
    EXPECT_EQ(log.cycles, (QStringList { "opened 0000: 0003 初期ON 搬送モーター" }));
}

// A listed relay outside the window reaches the observer as one inside does, in relay
// order among them: its state as watching begins, then its edges. The window's own
// displays see none of it.
TEST_F(ObservedCycleTest, ListedRelaysOutsideTheWindowReportTheirStartThenTheirEdges)
{
    comments.byRelay[1200] = QStringLiteral("原点センサー");
    // The list is out of order and holds 0003, which the window already shows. It is reported
    // once, as a window relay, and is absent from the listed ones, which come back sorted.
    cycle.setListedRelays({ 2015, 3, 1207, 1200 });
    plc.setRelay(3, 1);
    plc.setRelay(1200, 1);
    cycle.run(view);
    plc.setRelay(100, 1);
    plc.setRelay(1207, 1);
    EXPECT_EQ(cycle.run(view), CycleResult::Edges);
    const auto cellsBefore = view.cells;
    plc.setRelay(1200, 0);
    plc.setRelay(2015, 1);
    EXPECT_EQ(cycle.run(view), CycleResult::NoEdge) << "no edge of the window";
    EXPECT_EQ(log.cycles,
        (QStringList { "opened 0000: 0003 初期ON 搬送モーター, 1200 初期ON 原点センサー",
            "0000: 0100 ON, 1207 ON", "0000: 1200 OFF 原点センサー, 2015 ON" }));
    EXPECT_EQ(log.listed, (std::vector<RelayNumber> { 1200, 1207, 2015 }));
    EXPECT_EQ(view.lastRelay, "0100");
    EXPECT_EQ(view.cell(1, 2), "0100");
    EXPECT_EQ(view.cells.size(), 160U);
    EXPECT_EQ(cycle.state().readWords[0], 0x0008);
    EXPECT_EQ(plc.readCount(), 3) << "one request a cycle: the window read through to channel 20";
}

// Relay 1200 is outside the window at head 0 and 2000 and inside it at 1000. From 0 to 2000 its
// previous state is kept, so the change is reported as OFF, although the window itself starts
// again.
TEST_F(ObservedCycleTest, ListedRelaysKeepTheirEdgesAcrossAHeadChangeAndStartAgainAfterOpen)
{
    cycle.setListedRelays({ 1200 });
    plc.setRelay(1200, 1);
    cycle.run(view);
    view.headRelay = 2000;
    cycle.headChanged(view);
    plc.setRelay(1200, 0);
    cycle.run(view);
    view.headRelay = 1000;
    cycle.headChanged(view);
    cycle.run(view);
    // Coming back out of the window, 1200 is watched through the list anew, so its ON is reported
    // as a starting state and not as an edge.
    view.headRelay = 0;
    cycle.headChanged(view);
    plc.setRelay(1200, 1);
    cycle.run(view);
    cycle.linkOpened();
    cycle.run(view);
    EXPECT_EQ(log.cycles,
        (QStringList { "opened 0000: 1200 初期ON", "head changed 2000: 1200 OFF",
            "head changed 1000: ", "head changed 0000: 1200 初期ON", "opened 0000: 1200 初期ON" }));
}

// Only the difference between the two lists is told: 1500 begins, 1200 ends, and 1201, which is in
// both, appears in neither. The next cycle has nothing left to announce.
TEST_F(ObservedCycleTest, ARelayListedMidRunBeginsWithItsStateAndOneNoLongerListedEnds)
{
    cycle.setListedRelays({ 1200, 1201 });
    cycle.run(view);
    EXPECT_EQ(log.begins, (std::vector<RelayNumber> { 1200, 1201 }));
    plc.setRelay(1500, 1);
    cycle.setListedRelays({ 1201, 1500 });
    cycle.run(view);
    EXPECT_EQ(log.cycles.last(), "0000: 1500 初期ON");
    EXPECT_EQ(log.begins, (std::vector<RelayNumber> { 1500 }));
    EXPECT_EQ(log.ends, (std::vector<RelayNumber> { 1200 }));
    cycle.run(view);
    EXPECT_TRUE(log.begins.empty());
    EXPECT_TRUE(log.ends.empty());
}

// 1016 names no relay because the last two digits are a bit and end at 15. Neither further cycles
// nor a head change repeat the notice.
TEST_F(ObservedCycleTest, DevicesLeftUnreadAreToldOnceForAList)
{
    cycle.setListedRelays({ 1016, 1200 });
    cycle.run(view);
    cycle.run(view);
    view.headRelay = 5000;
    cycle.headChanged(view);
    cycle.run(view);
    // The same devices in another order count as the same list and bring no second notice; 1017
    // below does.
    cycle.setListedRelays({ 1200, 1016 });
    cycle.run(view);
    ASSERT_THAT(log.notices, ::testing::SizeIs(1));
    EXPECT_EQ(log.notices[0], "I/O リストのうち 1 デバイスは監視しません。\nリレー番号ではありません: 1016");
    cycle.setListedRelays({ 1017 });
    cycle.run(view);
    EXPECT_THAT(log.notices, ::testing::SizeIs(2));
}

// A PLC whose relays end at a model's last one, refusing any request past it.
class RangedPlc : public SimulatedPlc {
public:
    explicit RangedPlc(RelayNumber lastRelay)
        : lastRelay_(lastRelay)
    {
    }
    void readWords(const RelayAddress &first, std::span<std::uint16_t> words) override
    {
        // The last word asked for starts 100 relays per word after the first. From 0 with a last
        // relay of 1915, twenty words end at 1900 and are answered, while twenty-one reach 2000
        // and are refused.
        if (first.number() + RelayNumber(words.size() - 1) * 100 > lastRelay_)
            throw PlcRangeError(QStringLiteral("E0 %1").arg(first.text()));
        SimulatedPlc::readWords(first, words);
    }

private:
    RelayNumber lastRelay_;
};

// The window's request reads through to 2000 and is refused; a read of each channel in
// doubt finds that 1200 is answered.
TEST(MonitorCycleRange, ListedRelaysThePlcRefusesAreLeftOutAndTheWindowGoesOn)
{
    RangedPlc plc(1915);
    plc.connect();
    FakeComments comments;
    OneThreadCycle cycle(plc, comments);
    CycleLog log;
    cycle.setObserver(&log);
    FakeView view;
    plc.setRelay(1200, 1);
    cycle.setListedRelays({ 1200, 2000, 2001 });
    cycle.run(view);
    EXPECT_EQ(log.cycles, (QStringList { "opened 0000: 1200 初期ON" }));
    EXPECT_EQ(log.notices,
        (QStringList { "I/O リストのうち 2 デバイスは監視しません。\nPLC "
                       "が範囲外として読み出しを拒否しました: 2000, 2001" }));
    EXPECT_EQ(log.listed, (std::vector<RelayNumber> { 1200 }));
    cycle.run(view);
    EXPECT_EQ(log.notices.size(), 1);

    // The ten words from 2000 lie past 1915. Refused listed relays can be left out, but without
    // its own words the window has nothing to show, so the error reaches the caller.
    view.headRelay = 2000;
    cycle.headChanged(view);
    EXPECT_THROW(cycle.run(view), PlcRangeError) << "the window's own words";
}

// Reads that take the time the link's figures say, on a clock the test moves.
class TimedPlc : public SimulatedPlc {
public:
    // Holds the test's clock by reference, so that a read moves the same time the cycle measures.
    explicit TimedPlc(std::int64_t &now)
        : now_(now)
    {
        setReadCost({ 1000, std::chrono::milliseconds(10), std::chrono::milliseconds(1) });
    }
    void readWords(const RelayAddress &first, std::span<std::uint16_t> words) override
    {
        // Matches the figures given to setReadCost: 10 ms a request and 1 ms a word, so the
        // window's ten words take 20 ms.
        now_ += 10 + std::int64_t(words.size());
        SimulatedPlc::readWords(first, words);
    }

private:
    std::int64_t &now_;
};

// The window's reads take 20 ms of a 270 ms period; sixty listed channels add 60 ms, and
// the list is what takes it beyond 300 ms.
TEST(MonitorCycleRhythm, MeasuresThePeriodAndTheSurePulseAndWarnsOnceWhenTheListSlowsIt)
{
    std::int64_t now = 0;
    TimedPlc plc(now);
    plc.connect();
    FakeComments comments;
    OneThreadCycle cycle(plc, comments, [&] { return now; });
    CycleLog log;
    cycle.setObserver(&log);
    FakeView view;
    const auto runCycles = [&](int count) {
        for (int k = 0; k < count; ++k) {
            cycle.run(view);
            now += 250;
        }
    };
    // One cycle alone gives no interval, hence no period yet.
    runCycles(1);
    EXPECT_EQ(log.period, std::nullopt);
    runCycles(5);
    // 250 ms of waiting and 20 ms of reading make 270; the sure pulse is longer by one more
    // reading, 290.
    EXPECT_EQ(log.period, 270);
    EXPECT_EQ(log.surePulse, 290);
    std::vector<RelayNumber> listed;
    // Channels 10 to 69 follow the window directly, so one request reads 70 words in 80 ms. The
    // period becomes 250 + 80 = 330 and the sure pulse 330 + 80 = 410.
    for (RelayNumber channel = 10; channel < 70; ++channel)
        listed.push_back(channel * 100);
    cycle.setListedRelays(listed);
    runCycles(ReadRhythm::kPhases + 5);
    EXPECT_EQ(log.period, 330);
    EXPECT_EQ(log.surePulse, 410);
    ASSERT_THAT(log.notices, ::testing::SizeIs(1));
    EXPECT_THAT(log.notices[0].toStdString(), ::testing::HasSubstr("I/O リストの読み出しで、監視の周期が "));
    EXPECT_THAT(log.notices[0].toStdString(), ::testing::HasSubstr("ms を超えています)"));
}

} // namespace
} // namespace orvanel
