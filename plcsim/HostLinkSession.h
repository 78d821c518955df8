#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QIODevice;

namespace orvanel {

class HostLinkResponder;

// How the simulator answers, as its console sets it; every session follows it.
struct ServingOptions {
    bool silent = false; // requests are read and never answered
    bool trace = false; // every request and reply is printed
    std::chrono::milliseconds replyDelay { 0 }; // a slow PLC
    // A copy of every reply sent again this long after it, as a late answer or a second
    // client's echo would come; nothing for none.
    std::optional<std::chrono::milliseconds> strayLineDelay;
};

// One peer's requests on one byte stream (a TCP connection or a serial port) and their
// replies. Requests end with CR; an LF right after it (a peer that ends lines with CR LF)
// is skipped. On a serial line a PLC answers nothing but "CR" until the session has begun.
class HostLinkSession : public QObject {
public:
    using Print = std::function<void(const QString &)>;
    enum class Start { Implied, ByRequest };

    HostLinkSession(QIODevice &stream, HostLinkResponder &responder, const ServingOptions &options,
        Print print, Start start);

    // Answers the complete requests that have arrived. False when a request grew past
    // its bound without its CR: its bytes are dropped and the caller decides about the peer.
    bool receive();
    // The session ends as a PLC ends it after a time-out: "CR" is needed again.
    void end() { started_ = start_ == Start::Implied; }

private:
    void answer(std::string_view request);
    void sendLater(std::chrono::milliseconds delay, const std::string &reply, const QString &traceWord);
    void send(const std::string &reply, const QString &traceWord);

    QIODevice &stream_;
    HostLinkResponder &responder_;
    const ServingOptions &options_;
    Print print_;
    Start start_;
    bool started_;
    QByteArray pending_; // bytes not yet ended by CR
};

} // namespace orvanel
