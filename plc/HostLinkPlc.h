#pragma once

#include "plc/HostLinkProtocol.h"
#include "plc/HostLinkTransport.h"
#include "plc/PlcAccess.h"
#include "plc/SerialLine.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

class QIODevice;

namespace orvanel {

// A KV-series PLC reached by the ASCII host link, over Ethernet (TCP, port 8501 by default)
// or over its serial port. Both run the same requests and replies; a serial line's session
// opens with "CR" (answered "CC") and closes with "CQ" ("CF"). The calls are synchronous
// like the rest of the program: every one is bounded in time, so a PLC that is unplugged or
// silent gives a PlcError, never a hang.
//
// Only relays are reached: a relay ("RD R500", "WR R500 1"), a channel word by its first
// relay ("RD R1000.U", the 16 relays as one word) and consecutive channel words in one
// request ("RDS R1000.H 10"), each relay written as its address holds it. Connect asks
// whether the PLC answers the consecutive read; one that does not understand it (E1) is
// read a word a request on that connection. An error reply (E0 to E6, or a code the
// documents do not list) fails the call with its own message, E0 as a PlcRangeError.
//
// The link has no request numbers: before every request whatever the PLC sent unasked is
// discarded, and a reply of more than one line fails the call, so that a stray line cannot
// pass for the answer to a later request.
class HostLinkPlc : public PlcAccess {
public:
    static constexpr std::chrono::milliseconds kReplyTime { 1000 };
    // Bytes nobody asked for that one request may find waiting; a peer that sends more
    // is flooding the link.
    static constexpr qint64 kMaxStrayBytes = 4096;
    // What a request costs beyond its bytes on the wire: the PLC answers at the end of its
    // scan (a few milliseconds), and the round trip. Measured by bench/HostLinkCycle_bench.
    static constexpr std::chrono::microseconds kRequestTurnaround { 2000 };
    // What one more word of a consecutive read costs beyond its bytes on the wire.
    static constexpr std::chrono::microseconds kWordTurnaround { 1 };

    explicit HostLinkPlc(std::unique_ptr<HostLinkTransport> transport);
    HostLinkPlc(QString host, std::uint16_t port); // over Ethernet
    explicit HostLinkPlc(SerialLine line); // over a serial line

    // The peer name that the window passes plays no part: the link goes where the settings say.
    void setPeer(const QString &) override { }
    // The entry of the model list (its code): connect checks the PLC's own model against it.
    void setModel(std::int32_t modelCode) override { chosenModel_ = modelCode; }
    // Opens the link anew (closing any previous one), starts a serial session, asks the
    // model and tries a consecutive read of one word: active only when a well-formed model
    // code came back that does not belong to another entry of the model list, and the read
    // gave its word or E1.
    void connect() override;
    // False after disconnect and after any failure that lost the link. A connection that a
    // network PLC or router closed while idle does not count: the next call reopens it once.
    bool isActive() const override { return linked_; }
    void disconnect() override;
    std::int32_t readDevice(DeviceKind kind, const RelayAddress &relay) override;
    void writeDevice(DeviceKind kind, const RelayAddress &relay, std::int32_t value) override;
    void readWords(const RelayAddress &first, std::span<std::uint16_t> words) override;
    ReadCost readCost() const override;
    QString serialDevice() const override { return transport_->serialDevice(); }
    std::optional<std::int32_t> modelAnswer() const override { return modelAnswer_; }

    // The byte stream of the link, to measure bare round trips on it.
    QIODevice &stream() { return transport_->device(); }

private:
    std::int32_t call(const std::string &request, hostlink::ReplyForm form);
    std::int32_t exchange(const std::string &request, hostlink::ReplyForm form);
    std::string transactLogged(const std::string &request, std::size_t replyLimit);
    std::string transact(const std::string &request, std::size_t replyLimit);
    void discardStrayBytes(const std::string &request);
    std::optional<std::string> sendAndReceive(const std::string &request, std::size_t replyLimit);
    [[noreturn]] void refuseReply(const std::string &request, const std::string &bytes,
        hostlink::ReplyStatus status, hostlink::ErrorReply error, const QString &why);
    void checkModel(std::int32_t answeredCode);
    bool answersConsecutiveReads();
    void endSession();
    void open();
    [[noreturn]] void loseLink(const QString &reason, const std::string &request);
    QString endpoint() const { return transport_->endpoint(); }

    std::unique_ptr<HostLinkTransport> transport_;
    std::int32_t chosenModel_ = -1;
    std::optional<std::int32_t> modelAnswer_; // to "?K" at the last connect
    bool linked_ = false;
    bool consecutiveReads_ = true; // whether this connection's PLC answers them
};

} // namespace orvanel
