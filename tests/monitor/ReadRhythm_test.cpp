/*
 * Feeds ReadRhythm made-up phases and checks the period, the sure pulse and the verdict on the
 * list. A helper moves one start time along, so successive calls build a single timeline. Periods
 * are the gaps between starts, so a run of n phases gives n - 1 of them.
 */
#include "monitor/ReadRhythm.h"

#include <gtest/gtest.h>

namespace orvanel {
namespace {

// Phases of reads every period ms, each taking read ms, of which the list takes listShare.
void notePhases(ReadRhythm &rhythm, std::int64_t &start, int count, std::int64_t period, std::int64_t read,
    std::int64_t listShare = 0)
{
    for (int k = 0; k < count; ++k) {
        rhythm.noteReads(start, start + read, listShare);
        start += period;
    }
}

TEST(ReadRhythm, ThePeriodIsTheMeanAndTheSurePulseTheLongestSpanOfTwoPhases)
{
    ReadRhythm rhythm;
    std::int64_t start = 1000;
    notePhases(rhythm, start, 1, 260, 10);
    EXPECT_EQ(rhythm.period(), std::nullopt);
    notePhases(rhythm, start, 3, 260, 10);
    notePhases(rhythm, start, 1, 300, 50);
    notePhases(rhythm, start, 1, 260, 10);
    // Six starts from 1000 to 2340 leave four gaps of 260 and one of 300: 1340 / 5 = 268.
    EXPECT_EQ(rhythm.period(), (4 * 260 + 300) / 5);
    EXPECT_EQ(rhythm.surePulse(), 300 + 10) << "from a phase's start to the next one's end";
}

TEST(ReadRhythm, APauseInTheReadsIsNoPeriod)
{
    ReadRhythm rhythm;
    std::int64_t start = 0;
    notePhases(rhythm, start, 3, 260, 10);
    rhythm.interrupt();
    // Without the interrupt, the gap from 520 to 60780 would count as a period.
    start += 60000;
    notePhases(rhythm, start, 2, 260, 10);
    EXPECT_EQ(rhythm.period(), 260);
    EXPECT_EQ(rhythm.surePulse(), 270);
}

TEST(ReadRhythm, OnlyTheFewLatestPhasesCount)
{
    ReadRhythm rhythm;
    std::int64_t start = 0;
    notePhases(rhythm, start, 10, 2000, 10);
    // One phase more than kPhases, because the first of them still starts 2000 after the old ones.
    notePhases(rhythm, start, ReadRhythm::kPhases + 1, 260, 10);
    EXPECT_EQ(rhythm.period(), 260);
}

struct SlowCase {
    std::int64_t period;
    std::int64_t listShare;
    int phases;
    bool slowedByList;
};

TEST(ReadRhythm, ThePeriodIsSlowedByTheListOnlyWhenItWouldNotBeSlowWithoutIt)
{
    // 330 - 60 = 270 is not slow, 330 - 20 = 310 still is, 290 is not slow to begin with, and
    // three periods are too few to tell.
    for (const SlowCase &c : { SlowCase { 330, 60, 10, true }, SlowCase { 330, 20, 10, false },
             SlowCase { 290, 60, 10, false }, SlowCase { 330, 60, 3, false } }) {
        ReadRhythm rhythm;
        std::int64_t start = 0;
        notePhases(rhythm, start, c.phases + 1, c.period, 80, c.listShare);
        EXPECT_EQ(rhythm.slowedByList(), c.slowedByList)
            << c.period << " ms, list " << c.listShare << " ms, " << c.phases << " periods";
    }
}

} // namespace
} // namespace orvanel
