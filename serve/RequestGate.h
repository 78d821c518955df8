#pragma once

#include "serve/PeerHost.h"
#include "serve/RequestHead.h"

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <functional>

class QTcpSocket;

namespace orvanel {

struct GateLimits {
    HeadLimits head;
    // Connections whose request has not been read whole yet, in all and from one address
    // (peerHost); more are closed at once.
    int maxWaiting = 32;
    int maxWaitingPerAddress = 8;
    // Time a connection has to send its request head.
    int headTimeoutMs = 10'000;
};

// The listening socket in front of the HTTP server. Every connection sends one request
// head, which the gate reads within bounds (size, fields, time, connections waiting in all
// and from one address, so that one address cannot take every place) without taking it
// from the socket. Only a GET without a body passes: the gate hands the socket, with the head still
// unread in it, to the passed function, and forgets it. Anything else gets its refusal:
// 400 malformed, 405 a method other than GET, 413 a body, 431 a head too large.
class RequestGate : public QTcpServer {
    Q_OBJECT
public:
    using Pass = std::function<void(QTcpSocket *socket, const RequestHead &head)>;

    explicit RequestGate(GateLimits limits, Pass pass, QObject *parent = nullptr);

    // Gives a passed socket to whoever listens to newConnection (the HTTP server), which
    // reads the request again from its start.
    void handOver(QTcpSocket *socket);

    int waitingCount() const { return int(waiting_.size()); }
    // Where connections come from, for the bound per host; the socket's peer unless a test
    // plays other hosts.
    void seePeersAs(PeerAddress peerAddress) { peerAddress_ = std::move(peerAddress); }

protected:
    void incomingConnection(qintptr handle) override;

private:
    void examine(QTcpSocket *socket);
    void release(QTcpSocket *socket);

    GateLimits limits_;
    Pass pass_;
    PeerAddress peerAddress_ = socketPeer;
    QHash<QTcpSocket *, QHostAddress> waiting_; // and the host each comes from
    QHash<QHostAddress, int> waitingFrom_;
};

// Writes the refusal and closes the connection once it is sent.
void refuseAndClose(QTcpSocket *socket, int status);

} // namespace orvanel
