#pragma once

#include "monitor/RelayNumbers.h"
#include "plc/PlcAccess.h"

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace orvanel {

// One request of a cycle: consecutive channel words, the first at a relay, each next one a
// channel on.
struct ReadRequest {
    RelayNumber first;
    int words;
    bool operator==(const ReadRequest &) const = default;
};

// A channel of the list outside the window, and where its word lies among the words the
// cycle reads (the words of its requests one after the other).
struct WatchedChannel {
    RelayNumber first; // its first relay
    int word;
    std::uint16_t listed; // the bits of its listed relays
    bool operator==(const WatchedChannel &) const = default;
};

// What a cycle reads: the window's ten words, and the channels of the listed relays that
// lie outside it.
struct ReadPlan {
    std::vector<ReadRequest> requests;
    int windowWord = 0; // where the window's ten words begin among the words read
    std::vector<WatchedChannel> watched; // by their first relay
    std::vector<RelayNumber> beyondBound; // listed relays left unread: the cycle reads enough
    std::vector<RelayNumber> notRelays; // listed numbers the PLC has no relay for
    std::chrono::microseconds cost { 0 }; // what the requests cost together, by the link's figures
    std::chrono::microseconds listCost { 0 }; // of which the list's share

    int wordCount() const;
};

// A cycle reads at most this many words beyond the window's ten, and spends at most about
// this long on them by the link's figures (half the time the reads of a cycle may take):
// the rest of a longer list is not watched.
inline constexpr int kMaxListWords = 1000;
inline constexpr std::chrono::milliseconds kMaxListReadTime { 1000 };

// The requests of a cycle. Its items, in relay order, are the window (at the head) and the
// channels of the listed relays that the window does not show, the lowest first:
// - an item joins the request before it when it lies a whole number of channels after that
//   request's end, the request stays within cost.maxWords, and the gap read through costs
//   less than a request of its own (gap × cost.word < cost.request); adjacent channels
//   always join;
// - otherwise it begins a request of its own (the window, ten words, as many as maxWords
//   allows);
// - a channel that would take the list beyond kMaxListWords or kMaxListReadTime is not
//   read, nor is any after it.
// A listed number whose bit part is above 15, or that is negative or longer than nine
// digits, names no relay.
ReadPlan planReads(RelayNumber head, std::span<const RelayNumber> listed, const ReadCost &cost);

} // namespace orvanel
