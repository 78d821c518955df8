#include "serve/TokenThrottle.h"

#include <QDateTime>
#include <algorithm>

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
    const auto found = addresses_.constFind(address);
    return found == addresses_.cend() || now() >= found->heldUntil;
}

void TokenThrottle::wrongToken(const QHostAddress &address)
{
    const qint64 time = now();
    auto found = addresses_.find(address);
    if (found != addresses_.end() && time - found->lastWrong >= limits_.forgetAfterMs)
        found->wrongTries = 0;
    if (found == addresses_.end()) {
        makeRoom();
        found = addresses_.insert(address, Record {});
    }
    Record &record = *found;
    record.wrongTries += 1;
    record.lastWrong = time;
    const int beyondFree = record.wrongTries - limits_.freeTries;
    if (beyondFree > 0) {
        const qint64 hold = limits_.firstHoldMs << std::min(beyondFree - 1, 30);
        record.heldUntil = time + std::min(hold, limits_.longestHoldMs);
    }
}

void TokenThrottle::rightToken(const QHostAddress &address)
{
    addresses_.remove(address);
}

void TokenThrottle::makeRoom()
{
    if (addresses_.size() < limits_.maxAddresses)
        return;
    const auto oldest = std::min_element(addresses_.begin(), addresses_.end(),
        [](const Record &a, const Record &b) { return a.lastWrong < b.lastWrong; });
    addresses_.erase(oldest);
}

} // namespace orvanel
