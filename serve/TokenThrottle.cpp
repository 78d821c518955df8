/*
 * Works out from past tries how long a host is held back, and from past pairings how long until
 * the next may come. wrongToken() and rightToken() update one record per host, keyed by
 * peerHost(), and wrong tries also go in a list over all hosts; admits() and heldBackMs() only
 * read these. paired() fills a separate list for nextPairingInMs(). No timer runs: holds lapse by
 * comparison with now(), so the caller has to report each outcome.
 */
#include "serve/TokenThrottle.h"

#include "serve/PeerHost.h"

#include <QDateTime>
#include <algorithm>
#include <tuple>

namespace orvanel {

TokenThrottle::TokenThrottle(ThrottleLimits limits, Clock clock)
    : limits_(limits)
    , clock_(std::move(clock))
{
}

qint64 TokenThrottle::now() const
{
    return clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch();
}

bool TokenThrottle::admits(const QHostAddress &address) const
{
    return heldBackMs(address) == 0;
}

qint64 TokenThrottle::heldBackMs(const QHostAddress &address) const
{
    const qint64 time = now();
    const auto found = addresses_.constFind(peerHost(address));
    if (found != addresses_.cend() && time < found->heldUntil)
        return found->heldUntil - time;
    // The bound over all hosts spares one that has shown the right token; its own hold, checked
    // above, still applies.
    if ((found != addresses_.cend() && found->showedRightToken) || !tooManyWrongTries(time))
        return 0;
    // The list keeps the last maxWrongTries times, so the bound lifts once the oldest of them
    // leaves the window.
    return recentWrongTries_.front() + limits_.wrongTriesWindowMs - time;
}

qint64 TokenThrottle::nextPairingInMs() const
{
    if (recentPairings_.empty() || qsizetype(recentPairings_.size()) < limits_.maxPairings)
        return 0;
    return std::max<qint64>(recentPairings_.front() + limits_.pairingsWindowMs - now(), 0);
}

void TokenThrottle::paired()
{
    recentPairings_.push_back(now());
    while (qsizetype(recentPairings_.size()) > limits_.maxPairings)
        recentPairings_.pop_front();
}

bool TokenThrottle::tooManyWrongTries(qint64 time) const
{
    return qsizetype(recentWrongTries_.size()) >= limits_.maxWrongTries
        && time - recentWrongTries_.front() < limits_.wrongTriesWindowMs;
}

void TokenThrottle::wrongToken(const QHostAddress &address)
{
    const qint64 time = now();
    recentWrongTries_.push_back(time);
    while (qsizetype(recentWrongTries_.size()) > limits_.maxWrongTries)
        recentWrongTries_.pop_front();
    Record *record = recordOf(peerHost(address), time);
    if (record == nullptr)
        return; // counted over all addresses only
    if (time - record->lastToken >= limits_.forgetAfterMs)
        record->wrongTries = 0;
    record->wrongTries += 1;
    record->lastToken = time;
    const int beyondFree = record->wrongTries - limits_.freeTries;
    if (beyondFree > 0) {
        // The hold doubles from firstHoldMs: if that were 1000, the first three tries beyond the
        // free ones would give 1000, 2000 and 4000 ms, up to longestHoldMs. The cap of 30 bounds
        // the shift.
        const qint64 hold = limits_.firstHoldMs << std::min(beyondFree - 1, 30);
        record->heldUntil = time + std::min(hold, limits_.longestHoldMs);
    }
}

void TokenThrottle::rightToken(const QHostAddress &address)
{
    const qint64 time = now();
    // Starting from a fresh record ends the host's hold and clears its count of wrong tries.
    if (Record *record = recordOf(peerHost(address), time)) {
        *record = Record {};
        record->lastToken = time;
        record->showedRightToken = true;
    }
}

// The host's record, a new one if there is room; nullptr when the table is full of
// addresses held back.
TokenThrottle::Record *TokenThrottle::recordOf(const QHostAddress &host, qint64 time)
{
    if (const auto found = addresses_.find(host); found != addresses_.end())
        return &*found;
    if (!makeRoom(time))
        return nullptr;
    return &*addresses_.insert(host, Record {});
}

bool TokenThrottle::makeRoom(qint64 time)
{
    if (addresses_.size() < limits_.maxAddresses)
        return true;
    // A host still held back is skipped, as losing its record would end its hold early. Among the
    // rest, one whose record shows no right token goes first, then the one with the oldest token:
    // (false, 500) goes before (true, 100).
    auto evicted = addresses_.end();
    const auto order
        = [](const Record &record) { return std::tuple(record.showedRightToken, record.lastToken); };
    for (auto it = addresses_.begin(); it != addresses_.end(); ++it)
        if (time >= it->heldUntil && (evicted == addresses_.end() || order(*it) < order(*evicted)))
            evicted = it;
    if (evicted == addresses_.end())
        return false;
    addresses_.erase(evicted);
    return true;
}

} // namespace orvanel
