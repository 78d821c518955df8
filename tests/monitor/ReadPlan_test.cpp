/*
 * Checks how planReads turns the window's head, the listed relays and the cost of reading into
 * requests. The cost decides whether a gap between channels is read through or a new request
 * begins; the bounds on words and time decide which listed channels are dropped. The plan also
 * says where each channel lies among the words read, and which numbers were left out and why.
 */
#include "monitor/ReadPlan.h"
#include "plc/HostLinkPlc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>

namespace orvanel {

// googletest finds this by the argument's namespace, so it stands outside the unnamed one.
void PrintTo(const ReadRequest &request, std::ostream *os)
{
    *os << "{" << request.first << ", " << request.words << "}";
}

namespace {

using Requests = std::vector<ReadRequest>;

// What the two links say reading costs, as the program gets it from them.
ReadCost tcpCost()
{
    return HostLinkPlc(QStringLiteral("127.0.0.1"), 8501).readCost();
}

// The baud rate sets what a word costs, so the serial plans hold for 9600 baud only.
ReadCost serialCost()
{
    SerialLine line;
    line.device = QStringLiteral("/dev/ttyS0");
    line.baud = 9600;
    return HostLinkPlc(line).readCost();
}

struct PlanCase {
    const char *name;
    // Need not begin a channel. With head 5 the window's words start within channels, so the
    // listed 0003 and 0010 need a word of their own at 0.
    RelayNumber head;
    std::vector<RelayNumber> listed;
    Requests overTcp;
    Requests at9600Baud;
};

void PrintTo(const PlanCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReadPlans : public ::testing::TestWithParam<PlanCase> { };

// The same list is planned for both links. With head 1000 and relays 0005 and 0105, eight channels
// lie between: TCP reads 20 words from 0, while 9600 baud splits them into 2 words and 10.
TEST_P(ReadPlans, BecomeTheFewestRequestsTheLinkMakesCheapest)
{
    const PlanCase &c = GetParam();
    EXPECT_EQ(planReads(c.head, c.listed, tcpCost()).requests, c.overTcp) << "TCP";
    EXPECT_EQ(planReads(c.head, c.listed, serialCost()).requests, c.at9600Baud) << "9600 baud";
}

// Over TCP a request costs about a scan and a word next to nothing, so every gap within the
// bound is read through; at 9600 baud a word costs its five bytes (about 5.7 ms) and a
// request about 21.5 ms, so gaps of up to three channels are.
INSTANTIATE_TEST_SUITE_P(Lists, ReadPlans,
    ::testing::Values(PlanCase { "the window alone", 0, {}, { { 0, 10 } }, { { 0, 10 } } },
        PlanCase { "listed relays the window shows are read once", 0, { 3, 512, 915 }, { { 0, 10 } },
            { { 0, 10 } } },
        PlanCase { "0000-0015, 0500-0515 and 1200-1207 read through two channels", 0,
            { 0, 15, 500, 515, 1200, 1207 }, { { 0, 13 } }, { { 0, 13 } } },
        PlanCase { "a gap of three channels is read through at 9600 baud", 0, { 1300 }, { { 0, 14 } },
            { { 0, 14 } } },
        PlanCase { "a gap of four is not", 0, { 1400 }, { { 0, 15 } }, { { 0, 10 }, { 1400, 1 } } },
        PlanCase { "adjacent channels below the window", 1000, { 5, 105 }, { { 0, 20 } },
            { { 0, 2 }, { 1000, 10 } } },
        PlanCase {
            "distant channels", 0, { 50000, 50100, 50300 }, { { 0, 504 } }, { { 0, 10 }, { 50000, 4 } } },
        PlanCase { "a gap beyond the thousand words is not read through", 0, { 120000 },
            { { 0, 10 }, { 120000, 1 } }, { { 0, 10 }, { 120000, 1 } } },
        PlanCase { "a head within a channel reads its own words", 5, { 3, 10, 300 },
            { { 0, 1 }, { 5, 10 }, { 300, 1 } }, { { 0, 1 }, { 5, 10 }, { 300, 1 } } },
        PlanCase { "numbers that name no relay", 0, { 1016, -1 }, { { 0, 10 } }, { { 0, 10 } } }));

TEST(ReadPlan, TellsWhereTheWindowAndEachListedChannelLieAmongTheWordsRead)
{
    const ReadPlan plan = planReads(1000, std::vector<RelayNumber> { 5, 7, 112, 2003 }, serialCost());
    EXPECT_EQ(plan.requests, (Requests { { 0, 2 }, { 1000, 11 } }))
        << "2000 follows the window's last channel";
    EXPECT_EQ(plan.windowWord, 2);
    // Each entry holds the channel, its position among all words read, and the listed bits. The
    // first request fills positions 0 and 1 and the window 2 to 11, so channel 2000 is at 12.
    // Relays 0005 and 0007 share one mask.
    EXPECT_EQ(plan.watched,
        (std::vector<WatchedChannel> { { 0, 0, 0b1010'0000 }, { 100, 1, 1 << 12 }, { 2000, 12, 1 << 3 } }));
}

TEST(ReadPlan, ListsWhatNamesNoRelay)
{
    // 1016 is given twice but told once, and the rejected numbers come back in ascending order.
    const ReadPlan plan
        = planReads(0, std::vector<RelayNumber> { 1016, -1, 1016, 1000000000, 1200 }, tcpCost());
    EXPECT_EQ(plan.notRelays, (std::vector<RelayNumber> { -1, 1016, 1000000000 }));
    EXPECT_TRUE(plan.beyondBound.empty());
    ASSERT_EQ(plan.watched.size(), 1U);
    EXPECT_EQ(plan.watched[0].first, 1200);
}

// Gives the first relay of each channel: channelsFrom(20, 100, 20) is 2000, 4000, 6000 and so on.
std::vector<RelayNumber> channelsFrom(RelayNumber firstChannel, int count, int step = 1)
{
    std::vector<RelayNumber> relays;
    for (int k = 0; k < count; ++k)
        relays.push_back((firstChannel + RelayNumber(k) * step) * 100);
    return relays;
}

// Words read through count as much as listed ones: 10 read through and 990 listed.
TEST(ReadPlan, ReadsAThousandWordsBeyondTheWindowAtMost)
{
    const ReadPlan plan = planReads(0, channelsFrom(20, 1200), tcpCost());
    // The link takes at most 1000 words a request, so channels 1000 to 1009 need a second one. The
    // 210 channels from 1010 on are left out.
    EXPECT_EQ(plan.requests, (Requests { { 0, 1000 }, { 100000, 10 } }));
    EXPECT_EQ(plan.wordCount() - 10, kMaxListWords);
    EXPECT_EQ(plan.watched.size(), 990U);
    EXPECT_EQ(plan.beyondBound, channelsFrom(1010, 210));
}

// At 9600 baud a channel of its own costs about 27 ms: some 36 fit the list's second.
TEST(ReadPlan, SpendsAboutASecondOnTheListAtMost)
{
    const ReadCost cost = serialCost();
    // With 19 channels between them no gap is worth reading through, so each listed channel costs
    // a whole request.
    const ReadPlan plan = planReads(0, channelsFrom(20, 100, 20), cost);
    EXPECT_LE(plan.listCost, kMaxListReadTime);
    // One more channel would pass the limit, so the plan stops no earlier than it must.
    EXPECT_GT(plan.listCost + cost.request + cost.word, kMaxListReadTime);
    EXPECT_EQ(plan.requests.size(), plan.watched.size() + 1);
    EXPECT_EQ(plan.watched.size() + plan.beyondBound.size(), 100U);
    EXPECT_EQ(plan.beyondBound.front(), plan.watched.back().first + 2000);
}

TEST(ReadPlan, KeepsEachRequestWithinTheWordsThePlcAnswers)
{
    const ReadCost nano { 256, std::chrono::microseconds(2000), std::chrono::microseconds(1) };
    // Window and list form an unbroken run of 310 words, cut at 256; the other 54 start at channel
    // 256.
    EXPECT_EQ(planReads(0, channelsFrom(10, 300), nano).requests, (Requests { { 0, 256 }, { 25600, 54 } }));
    // At one word a request, reading through a gap saves no request, so channel 1000 is skipped.
    const ReadCost oneWord { 1, std::chrono::microseconds(2000), std::chrono::microseconds(0) };
    Requests single;
    for (RelayNumber channel = 0; channel < 10; ++channel)
        single.push_back({ channel * 100, 1 });
    single.push_back({ 1100, 1 });
    EXPECT_EQ(planReads(0, std::vector<RelayNumber> { 1100 }, oneWord).requests, single);
}

} // namespace
} // namespace orvanel
