/*
 * Works out which channels one cycle reads and how they are grouped into requests. Listed relays
 * outside the window are gathered by channel, and the window is slotted in among them, so that
 * items reach the planner in ascending order. That order matters because an item can join only the
 * last request. The list's words and time are bounded; channels beyond the bounds are recorded
 * instead of read.
 */
#include "monitor/ReadPlan.h"

#include <algorithm>
#include <map>
#include <optional>

namespace orvanel {

namespace {

// The highest relay a nine-digit relay number names.
constexpr RelayNumber kLastRelay = 999'999'915;

bool namesRelay(RelayNumber relay)
{
    return relay >= 0 && relay <= kLastRelay && relay % 100 < kBitsPerChannel;
}

// Builds the requests item by item, in relay order.
class Planner {
public:
    Planner(ReadPlan &plan, const ReadCost &cost)
        : plan_(plan)
        , cost_(cost)
        , maxWords_(std::max(cost.maxWords, 1))
    {
    }

    // The window is always read; a listed channel only within the bounds. The word the
    // item's first word is, or nothing when a channel is beyond the bounds.
    std::optional<int> add(RelayNumber first, int words, bool listed)
    {
        // Once one listed channel is refused, so are those after it, even where a later one would
        // be cheap to join.
        if (listed && full_)
            return std::nullopt;
        const int listedWords = listed ? words : 0;
        // The window's own words are never charged, but a gap read to join it to an earlier listed
        // channel counts against the list.
        if (const std::optional<int> gap = gapToLast(first, words);
            gap && charge(*gap + listedWords, (*gap + listedWords) * cost_.word)) {
            ReadRequest &last = plan_.requests.back();
            const int word = wordsBeforeLast_ + int((first - last.first) / 100);
            last.words += *gap + words;
            return word;
        }
        if (listed && !charge(words, cost_.request + words * cost_.word)) {
            full_ = true;
            return std::nullopt;
        }
        const int word = plan_.wordCount();
        // An item longer than a request is split: 10 channels at 4 words a request become 4, 4 and
        // 2. maxWords_ is at least 1, so the loop advances.
        for (int done = 0; done < words; done += maxWords_) {
            wordsBeforeLast_ = plan_.wordCount();
            plan_.requests.push_back({ first + RelayNumber(done) * 100, std::min(maxWords_, words - done) });
        }
        return word;
    }

private:
    // The channels between the last request's end and the item, when the item may join it.
    std::optional<int> gapToLast(RelayNumber first, int words) const
    {
        if (plan_.requests.empty())
            return std::nullopt;
        const ReadRequest &last = plan_.requests.back();
        const RelayNumber end = last.first + RelayNumber(last.words) * 100;
        if (first < end || (first - end) % 100 != 0)
            return std::nullopt;
        const RelayNumber gap = (first - end) / 100;
        // With a request at 500 µs and a word at 100 µs, a gap of 4 channels is read through and
        // one of 5 opens a new request.
        if (last.words + gap + words > maxWords_ || (gap > 0 && gap * cost_.word >= cost_.request))
            return std::nullopt;
        return int(gap);
    }

    bool charge(int words, std::chrono::microseconds time)
    {
        // Both bounds are tested before either total changes, so a refused charge costs nothing
        // and add() can still try a separate request.
        if (listWords_ + words > kMaxListWords || plan_.listCost + time > kMaxListReadTime)
            return false;
        listWords_ += words;
        plan_.listCost += time;
        return true;
    }

    ReadPlan &plan_;
    const ReadCost &cost_;
    int maxWords_;
    int wordsBeforeLast_ = 0;
    int listWords_ = 0;
    bool full_ = false;
};

void addRelays(std::vector<RelayNumber> &relays, RelayNumber first, std::uint16_t bits)
{
    for (int bit = 0; bit < kBitsPerChannel; ++bit)
        if ((bits >> bit) & 1U)
            relays.push_back(first + bit);
}

} // namespace

int ReadPlan::wordCount() const
{
    int words = 0;
    for (const ReadRequest &request : requests)
        words += request.words;
    return words;
}

ReadPlan planReads(RelayNumber head, std::span<const RelayNumber> listed, const ReadCost &cost)
{
    ReadPlan plan;
    std::map<RelayNumber, std::uint16_t> channels; // the listed bits by a channel's first relay
    for (const RelayNumber relay : listed) {
        if (cellOfRelay(relay, head))
            continue;
        if (namesRelay(relay))
            channels[relay - relay % 100] |= std::uint16_t(1U << (relay % 100));
        else
            plan.notRelays.push_back(relay);
    }
    std::sort(plan.notRelays.begin(), plan.notRelays.end());
    plan.notRelays.erase(std::unique(plan.notRelays.begin(), plan.notRelays.end()), plan.notRelays.end());

    Planner planner(plan, cost);
    bool windowPlanned = false;
    const auto planWindow = [&] {
        // add() refuses only listed items, so the window's result always holds a value.
        plan.windowWord = *planner.add(head, kWindowChannels, false);
        windowPlanned = true;
    };
    for (const auto &[first, bits] : channels) {
        if (!windowPlanned && head < first)
            planWindow();
        if (const std::optional<int> word = planner.add(first, 1, true))
            plan.watched.push_back({ first, *word, bits });
        else
            addRelays(plan.beyondBound, first, bits);
    }
    // No listed channel lies above the head, or there is none at all.
    if (!windowPlanned)
        planWindow();
    plan.cost = std::int64_t(plan.requests.size()) * cost.request + plan.wordCount() * cost.word;
    return plan;
}

} // namespace orvanel
