#pragma once

#include "plc/HostLinkProtocol.h"
#include "plc/PlcAccess.h"

#include <QString>
#include <QTcpSocket>
#include <chrono>
#include <optional>
#include <string>

namespace orvanel {

// A KV-series PLC reached over Ethernet by the ASCII host link (TCP, port 8501 by default).
// The calls are synchronous like the rest of the program: every one is bounded in time,
// so a PLC that is unplugged or silent gives a PlcError, never a hang.
//
// Only relays are reached: device kind 0 with a relay number ("RD R500", "WR R500 1") and
// kind 25 with a channel's first relay ("RD R1000.U", the 16 relays as one word). A number
// text that is not 1 to 9 digits is refused before anything is sent, so that no text can
// smuggle a command of its own onto the link.
class HostLinkPlc : public PlcAccess {
public:
    static constexpr std::chrono::milliseconds kConnectTime { 3000 };
    static constexpr std::chrono::milliseconds kReplyTime { 1000 };

    HostLinkPlc(QString host, std::uint16_t port);

    // The link goes to the host and port of the settings: the peer name and the model code
    // that the window passes play no part.
    void setPeer(const QString &) override { }
    void setPLC(std::int32_t) override { }
    // Opens a new connection (closing any previous one) and asks the model: active only
    // when a well-formed model code came back.
    void Connect() override;
    // False after Disconnect and after any failure that lost the connection. A connection
    // that the PLC closed while idle does not count: the next call reopens it once.
    bool Active() const override { return linked_; }
    void Disconnect() override;
    std::int32_t ReadDevice(int device, const QString &strNo) override;
    void WriteDevice(int device, const QString &strNo, std::int32_t lValue) override;

    // The socket of the connection, to measure bare round trips on it.
    QTcpSocket &socket() { return socket_; }

private:
    std::int32_t call(const std::string &request, hostlink::ReplyForm form);
    std::int32_t exchange(const std::string &request, hostlink::ReplyForm form);
    std::string transact(const std::string &request);
    std::optional<std::string> sendAndReceive(const std::string &request);
    void open();
    [[noreturn]] void failToOpen(const QString &reason);
    [[noreturn]] void loseLink(const QString &reason, const std::string &request);
    QString endpoint() const;

    QString host_;
    std::uint16_t port_;
    QTcpSocket socket_;
    bool linked_ = false;
};

} // namespace orvanel
