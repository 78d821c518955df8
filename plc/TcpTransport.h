#pragma once

#include "plc/HostLinkTransport.h"

#include <QTcpSocket>
#include <chrono>
#include <cstdint>
#include <memory>

namespace orvanel {

// The host link over Ethernet: a TCP connection to a host (name or address) and port.
class TcpTransport : public HostLinkTransport {
public:
    static constexpr std::chrono::milliseconds kConnectTime { 3000 };

    TcpTransport(QString host, std::uint16_t port);

    QString endpoint() const override;
    std::optional<QString> open(const Interruption &interrupted) override;
    void close() override { socket_.reset(); }
    bool isOpen() override { return socket_ && socket_->state() == QAbstractSocket::ConnectedState; }
    QString lossReason() const override { return QStringLiteral("との接続が切れました"); }
    QIODevice &device() override { return *socket_; }
    bool hasSessions() const override { return false; }
    bool reopensWhenClosed() const override { return true; }

private:
    QString host_;
    std::uint16_t port_;
    std::unique_ptr<QTcpSocket> socket_;
};

} // namespace orvanel
