/*
 * Drives a guide laid over an in-memory check list and watches which device it asks for. Edges and
 * marks go into the checklist, not into the guide, which follows them by itself and tells its
 * steps through stepChanged; the fixture collects these in told. One test covers choosing a device
 * with next() and pick(), the other the moving on when the awaited device is done, marked or gone
 * from the list.
 */
#include "history/Checklist.h"
#include "history/GuidedCheck.h"

#include <gtest/gtest.h>

namespace orvanel {
namespace {

// A check of the list 0001 … 0005 in memory, with the guide over it.
class GuideTest : public ::testing::Test {
protected:
    GuideTest()
    {
        const std::vector<IoListRow> rows { { "0001", "a" }, { "0002", "b" }, { "0003", "c" },
            { "0004", "d" }, { "0005", "e" } };
        checklist.setIoList(rows);
        // Connected after the list is set, so nothing the loading may tell gets into told. No
        // listed device is 0, so a 0 there means a step that finished no device.
        QObject::connect(&guide, &GuidedCheck::stepChanged,
            [this](std::optional<RelayNumber> done) { told.push_back(done.value_or(0)); });
    }

    void edge(RelayNumber relay, Change change)
    {
        const HistoryEntry entry { ++now, relay, change, QString() };
        checklist.noteChanges({ &entry, 1 });
    }

    void mark(RelayNumber relay, MarkKind kind)
    {
        const RelayNumber relays[] { relay };
        checklist.markRelays(relays, kind, QString(), QStringLiteral("山田"));
    }

    qint64 now = 1000;
    Checklist checklist { [this] { return now; } };
    GuidedCheck guide { checklist };
    std::vector<RelayNumber> told; // each stepChanged: the device done, or 0
};

TEST_F(GuideTest, NextTakesTheUncheckedInListOrderAfterTheAwaitedAndGoesRound)
{
    // 0002 seen both ways counts as done, which leaves 0001 and 0004 as the only unchecked
    // devices: the third press goes round to 0001.
    edge(2, Change::On);
    edge(2, Change::Off);
    mark(3, MarkKind::OnHold);
    mark(5, MarkKind::Excluded);
    EXPECT_EQ(guide.awaited(), std::nullopt) << "the guide starts with 次の確認";
    std::vector<RelayNumber> order;
    for (int press = 0; press < 3; ++press) {
        guide.next();
        order.push_back(guide.awaited().value_or(0));
    }
    EXPECT_EQ(order, (std::vector<RelayNumber> { 1, 4, 1 })) << "済, 保留 and 対象外 are passed over";

    EXPECT_TRUE(guide.pick(3)) << "a held device may be tapped";
    EXPECT_EQ(guide.awaited(), 3);
    EXPECT_FALSE(guide.pick(2)) << "済";
    EXPECT_FALSE(guide.pick(5)) << "対象外";
    EXPECT_FALSE(guide.pick(9)) << "not listed";
    EXPECT_EQ(guide.awaited(), 3);
}

TEST_F(GuideTest, TheAwaitedDeviceSeenOnThenOffIsDoneAndAMarkSkipsIt)
{
    guide.next();
    ASSERT_EQ(guide.step(), (GuideStep { 1, "a", Awaiting::On }));
    edge(2, Change::On);
    EXPECT_EQ(guide.awaited(), 1) << "another device changes nothing";
    edge(1, Change::On);
    EXPECT_EQ(guide.step(), (GuideStep { 1, "a", Awaiting::Off }));
    edge(1, Change::Off);
    EXPECT_EQ(guide.step(), (GuideStep { 2, "b", Awaiting::Off })) << "0002 was seen ON before";
    mark(2, MarkKind::OnHold);
    EXPECT_EQ(guide.awaited(), 3);
    mark(3, MarkKind::Excluded);
    EXPECT_EQ(guide.awaited(), 4);
    mark(4, MarkKind::Failed);
    EXPECT_EQ(guide.awaited(), 5);
    // In order: next(), 0001 seen ON, 0001 done, then the three marks. The edge of 0002 told
    // nothing, since 0001 was awaited.
    EXPECT_EQ(told, (std::vector<RelayNumber> { 0, 0, 1, 0, 0, 0 }));

    const std::vector<IoListRow> shorter { { "0001", "a" }, { "0002", "b" } };
    checklist.setIoList(shorter);
    EXPECT_EQ(guide.awaited(), std::nullopt) << "the awaited device left the list and none is unchecked";
    EXPECT_EQ(told.back(), 0);
}

} // namespace
} // namespace orvanel
