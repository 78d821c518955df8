/*
 * Keeps the latest intervals between successive read phases in a ring and judges the cycle's pace
 * from them. noteReads() stores an interval only when a phase follows another, so the first phase
 * after interrupt() merely sets a new starting point and a pause never counts as a period. The
 * intervals already kept survive the interruption.
 */
#include "monitor/ReadRhythm.h"

#include <algorithm>

namespace orvanel {

namespace {

// Phases enough to tell a lasting period from a slow moment.
constexpr int kPhasesToJudge = 4;

} // namespace

void ReadRhythm::noteReads(std::int64_t start, std::int64_t end, std::int64_t listShare)
{
    if (last_) {
        // The share is the earlier phase's, whose reads lie inside this start-to-start time.
        // Phases 0-40 and 100-150 give 100 and 150.
        intervals_[std::size_t(next_)] = { start - last_->start, end - last_->start, last_->listShare };
        next_ = (next_ + 1) % kPhases;
        count_ = std::min(count_ + 1, kPhases);
    }
    last_ = Phase { start, end, listShare };
}

std::optional<std::int64_t> ReadRhythm::period() const
{
    if (count_ == 0)
        return std::nullopt;
    std::int64_t sum = 0;
    for (int k = 0; k < count_; ++k)
        sum += intervals_[std::size_t(k)].startToStart;
    return sum / count_;
}

std::optional<std::int64_t> ReadRhythm::surePulse() const
{
    if (count_ == 0)
        return std::nullopt;
    std::int64_t longest = 0;
    for (int k = 0; k < count_; ++k)
        longest = std::max(longest, intervals_[std::size_t(k)].startToNextEnd);
    return longest;
}

bool ReadRhythm::slowedByList() const
{
    if (count_ < kPhasesToJudge)
        return false;
    std::int64_t listShare = 0;
    for (int k = 0; k < count_; ++k)
        listShare += intervals_[std::size_t(k)].listShare;
    const std::int64_t mean = *period();
    // With a mean of 350 ms, a mean list share of 80 blames the list (270 left), one of 30 does
    // not.
    return mean > kSlowPeriodMs && mean - listShare / count_ <= kSlowPeriodMs;
}

} // namespace orvanel
