#pragma once

#include "plcsim/HostLinkSession.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <chrono>

class QTcpSocket;

namespace orvanel {

class HostLinkResponder;

// Serves the host link over TCP to one or several clients at a time. On request it closes
// a connection that stays idle, or every connection at once, so that a client's
// reconnection can be tried.
class SimulatorServer : public QObject {
public:
    // Further connections are closed at once: each one holds a buffer and a timer.
    static constexpr int kMaxClients = 16;
    using Print = HostLinkSession::Print;

    // An idle time-out of zero keeps idle connections open.
    SimulatorServer(HostLinkResponder &responder, ServingOptions &options,
        std::chrono::milliseconds idleTimeout, Print print);

    bool listen(const QHostAddress &address, quint16 port);
    QString errorString() const { return server_.errorString(); }
    QHostAddress address() const { return server_.serverAddress(); }
    quint16 port() const { return server_.serverPort(); }

    // Closes every connection, as a PLC that restarts does.
    void dropClients();

private:
    void accept();
    void receive(QTcpSocket *client);
    void forget(QTcpSocket *client);

    HostLinkResponder &responder_;
    ServingOptions &options_;
    std::chrono::milliseconds idleTimeout_;
    Print print_;
    QTcpServer server_;
    QHash<QTcpSocket *, HostLinkSession *> sessions_; // each owned by its client
};

} // namespace orvanel
