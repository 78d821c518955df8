#pragma once

#include <QHash>
#include <QHostAddress>
#include <functional>

namespace orvanel {

struct ThrottleLimits {
    int freeTries = 5;
    qint64 firstHoldMs = 1000;
    qint64 longestHoldMs = 60'000;
    qsizetype maxAddresses = 256;
    // An address without a wrong try for this long starts afresh.
    qint64 forgetAfterMs = qint64 { 10 } * 60'000;
};

// Slows down an address that keeps presenting wrong tokens: after a few free tries each
// further wrong one holds the address back for twice as long as the one before (up to a
// minute). While held back, whatever it presents is not even compared. The table of
// addresses is capped; when it is full, the address whose last wrong try is oldest goes.
class TokenThrottle {
public:
    using Clock = std::function<qint64()>; // milliseconds

    TokenThrottle() = default;
    explicit TokenThrottle(ThrottleLimits limits, Clock clock = {});

    // Whether a token from this address may be compared now.
    bool admits(const QHostAddress &address) const;
    void wrongToken(const QHostAddress &address);
    void rightToken(const QHostAddress &address);

    qsizetype addressCount() const { return addresses_.size(); }

private:
    struct Record {
        int wrongTries = 0;
        qint64 lastWrong = 0;
        qint64 heldUntil = 0;
    };

    qint64 now() const;
    void makeRoom();

    ThrottleLimits limits_;
    Clock clock_;
    QHash<QHostAddress, Record> addresses_;
};

} // namespace orvanel
