#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QIODevice;

namespace orvanel {

class HostLinkResponder;

// How the simulator answers, as its command line and console set it; every session
// follows it.
struct ServingOptions {
    bool silent = false; // requests are read and never answered
    bool trace = false; // every request and reply is printed
    std::chrono::milliseconds replyDelay { 0 }; // a slow PLC
    // A copy of every reply sent again this long after it, as a late answer or a second
    // client's echo would come; nothing for none.
    std::optional<std::chrono::milliseconds> strayLineDelay;
    // A PLC answers at the end of the scan a request arrives in; zero answers at once.
    std::chrono::milliseconds scanTime { 0 };
    // A PLC without the consecutive read answers "RDS" with E1.
    bool consecutiveReads = true;
    // The next request, whatever it is, is answered with this line (CR LF added).
    std::optional<std::string> nextReply;
};

// One peer's requests on one byte stream (a TCP connection or a serial port) and their
// replies. Requests end with CR; an LF right after it (a peer that ends lines with CR LF)
// is skipped. On a serial line a PLC answers nothing but "CR" (with or without a station
// number) until the session has begun.
//
// The session takes the time a PLC takes: a request is answered at the end of a scan, and
// on a serial line (a byte time given) the request's bytes take their time to arrive and
// the reply's bytes go out one by one at the line's speed, as a pseudo-terminal would not.
class HostLinkSession : public QObject {
public:
    using Print = std::function<void(const QString &)>;
    using Clock = std::chrono::steady_clock;
    enum class Start { Implied, ByRequest };

    HostLinkSession(QIODevice &stream, HostLinkResponder &responder, ServingOptions &options, Print print,
        Start start, std::chrono::nanoseconds byteTime = {});

    // Answers the complete requests that have arrived. False when a request grew past
    // its bound without its CR: its bytes are dropped and the caller decides about the peer.
    bool receive();
    // The session ends as a PLC ends it after a time-out: "CR" is needed again.
    void end() { started_ = start_ == Start::Implied; }

private:
    // A reply waiting for its moment.
    struct Outgoing {
        Clock::time_point due;
        std::string bytes;
        QString traceWord;
    };

    void answer(std::string_view request, Clock::time_point arrived);
    std::string replyTo(std::string_view request);
    Clock::time_point endOfScan(Clock::time_point moment) const;
    void queue(Clock::time_point due, const std::string &bytes, const QString &traceWord);
    void pump();
    void putOnWire(const Outgoing &reply, Clock::time_point now);
    void writePacedBytes(Clock::time_point now);

    QIODevice &stream_;
    HostLinkResponder &responder_;
    ServingOptions &options_;
    Print print_;
    Start start_;
    bool started_;
    std::chrono::nanoseconds byteTime_;
    QByteArray pending_; // bytes not yet ended by CR
    Clock::time_point firstScan_; // scans follow each other from here
    Clock::time_point requestLineFree_; // when the last request's bytes have all arrived
    std::deque<Outgoing> outbox_; // in the order they are due
    std::string onWire_; // reply bytes being paced out
    Clock::time_point nextByteDone_; // when the next paced byte has gone
    QTimer pumpTimer_;
};

} // namespace orvanel
