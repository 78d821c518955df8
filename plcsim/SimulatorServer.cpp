/*
 * Accepts TCP clients and gives each its own host link session, with one shared responder and one
 * set of serving options. The client socket owns its session and idle timer, and sessions_ only
 * finds the session for a socket. However a connection ends, its disconnected signal leads to
 * forget(), which removes the entry and deletes the socket with its children.
 */
#include "plcsim/SimulatorServer.h"

#include "plc/HostLinkProtocol.h"

#include <QTcpSocket>
#include <QTimer>

namespace orvanel {

SimulatorServer::SimulatorServer(
    HostLinkResponder &responder, ServingOptions &options, std::chrono::milliseconds idleTimeout, Print print)
    : responder_(responder)
    , options_(options)
    , idleTimeout_(idleTimeout)
    , print_(std::move(print))
{
    connect(&server_, &QTcpServer::newConnection, this, &SimulatorServer::accept);
}

bool SimulatorServer::listen(const QHostAddress &address, quint16 port)
{
    return server_.listen(address, port);
}

void SimulatorServer::dropClients()
{
    // keys() is a copy: a disconnect can call forget() at once, which changes sessions_ during the
    // loop.
    for (QTcpSocket *client : sessions_.keys())
        client->disconnectFromHost();
}

void SimulatorServer::accept()
{
    while (QTcpSocket *client = server_.nextPendingConnection()) {
        // Connected before the limit is tested, so that a refused client is deleted through
        // forget() too, though it has no entry.
        connect(client, &QTcpSocket::disconnected, this, [this, client] { forget(client); });
        if (sessions_.size() >= kMaxClients) {
            print_(QStringLiteral("refused a connection: %1 clients already").arg(kMaxClients));
            client->abort();
            continue;
        }
        auto *session
            = new HostLinkSession(*client, responder_, options_, print_, HostLinkSession::Start::Implied);
        session->setParent(client);
        sessions_.insert(client, session);
        if (idleTimeout_.count() > 0) {
            auto *idle = new QTimer(client);
            idle->setSingleShot(true);
            idle->setInterval(idleTimeout_);
            connect(idle, &QTimer::timeout, client, &QTcpSocket::disconnectFromHost);
            // Each arrival restarts the full interval: with 5 seconds, bytes at second 3 move the
            // closing to second 8.
            connect(client, &QTcpSocket::readyRead, idle, qOverload<>(&QTimer::start));
            idle->start();
        }
        connect(client, &QTcpSocket::readyRead, this, [this, client] { receive(client); });
        if (options_.trace)
            print_(QStringLiteral("connected %1:%2")
                       .arg(client->peerAddress().toString())
                       .arg(client->peerPort()));
    }
}

void SimulatorServer::receive(QTcpSocket *client)
{
    HostLinkSession *session = sessions_.value(client);
    if (session && !session->receive()) {
        print_(QStringLiteral("closed a connection: no CR within %1 bytes").arg(hostlink::kMaxRequestBytes));
        client->abort();
    }
}

void SimulatorServer::forget(QTcpSocket *client)
{
    // The socket is still emitting its signal here, so it is deleted only once control is back in
    // the event loop.
    sessions_.remove(client);
    client->deleteLater();
    if (options_.trace)
        print_(QStringLiteral("disconnected"));
}

} // namespace orvanel
