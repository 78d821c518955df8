#pragma once

#include <QHash>
#include <QHostAddress>
#include <deque>
#include <functional>

namespace orvanel {

struct ThrottleLimits {
    int freeTries = 5;
    qint64 firstHoldMs = 1000;
    qint64 longestHoldMs = 60'000;
    qsizetype maxAddresses = 256;
    // An address without a wrong try for this long starts afresh.
    qint64 forgetAfterMs = qint64 { 10 } * 60'000;
    // Wrong tries over all addresses together: at most this many within the window.
    int maxWrongTries = 60;
    qint64 wrongTriesWindowMs = 60'000;
    // Browsers the right token pairs within the window: the token stays in a browser's
    // history, and a handful a minute is all a team pairs.
    int maxPairings = 5;
    qint64 pairingsWindowMs = 60'000;
};

// Slows down whoever keeps presenting wrong tokens. After a few free tries each further
// wrong one holds its address back for twice as long as the one before (up to a minute);
// while held back, a token it presents is not even compared. Addresses count by host
// (peerHost). Beyond maxWrongTries wrong tries within the window over all addresses, as
// from a guesser rotating over many addresses, only an address that has shown a right
// token this run is compared. It bounds too how many browsers the right token pairs a
// minute. Only tokens are throttled: a browser's pairing cookie is always compared, so
// that no wrong token, from its own address or any other, keeps a paired phone out.
//
// The table of addresses is capped. When it is full, the address whose last token is
// oldest goes, never one held back and an address that showed a right token last: nobody
// can release a held address by filling the table.
class TokenThrottle {
public:
    using Clock = std::function<qint64()>; // milliseconds

    TokenThrottle() = default;
    explicit TokenThrottle(ThrottleLimits limits, Clock clock = {});

    // Whether a token from this address may be compared now.
    bool admits(const QHostAddress &address) const;
    void wrongToken(const QHostAddress &address);
    void rightToken(const QHostAddress &address);
    // How long until a token from this address is compared again; 0 when it is now.
    qint64 heldBackMs(const QHostAddress &address) const;

    // Whether the right token may pair another browser now, and how long until it may.
    bool pairsAnother() const { return nextPairingInMs() == 0; }
    qint64 nextPairingInMs() const;
    void paired();

    qsizetype addressCount() const { return addresses_.size(); }

private:
    struct Record {
        int wrongTries = 0;
        qint64 lastToken = 0;
        qint64 heldUntil = 0;
        bool showedRightToken = false;
    };

    qint64 now() const;
    bool tooManyWrongTries(qint64 time) const;
    Record *recordOf(const QHostAddress &host, qint64 time);
    bool makeRoom(qint64 time);

    ThrottleLimits limits_;
    Clock clock_;
    QHash<QHostAddress, Record> addresses_;
    std::deque<qint64> recentWrongTries_; // times of the last maxWrongTries, oldest first
    std::deque<qint64> recentPairings_; // times of the last maxPairings, oldest first
};

} // namespace orvanel
