#include "plcsim/SimulatorServer.h"

#include "plc/HostLinkProtocol.h"
#include "plcsim/HostLinkResponder.h"

#include <QTcpSocket>
#include <QTimer>

namespace orvanel {

namespace {

QString shown(std::string_view bytes)
{
    return QString::fromStdString(hostlink::spelledOut(bytes));
}

} // namespace

SimulatorServer::SimulatorServer(
    HostLinkResponder &responder, std::chrono::milliseconds idleTimeout, Print print)
    : responder_(responder)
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
    for (QTcpSocket *client : pending_.keys())
        client->disconnectFromHost();
}

void SimulatorServer::accept()
{
    while (QTcpSocket *client = server_.nextPendingConnection()) {
        connect(client, &QTcpSocket::disconnected, this, [this, client] { forget(client); });
        if (pending_.size() >= kMaxClients) {
            print_(QStringLiteral("refused a connection: %1 clients already").arg(kMaxClients));
            client->abort();
            continue;
        }
        pending_.insert(client, {});
        if (idleTimeout_.count() > 0) {
            auto *idle = new QTimer(client);
            idle->setSingleShot(true);
            idle->setInterval(idleTimeout_);
            connect(idle, &QTimer::timeout, client, &QTcpSocket::disconnectFromHost);
            connect(client, &QTcpSocket::readyRead, idle, qOverload<>(&QTimer::start));
            idle->start();
        }
        connect(client, &QTcpSocket::readyRead, this, [this, client] { receive(client); });
        if (trace_)
            print_(QStringLiteral("connected %1:%2")
                       .arg(client->peerAddress().toString())
                       .arg(client->peerPort()));
    }
}

// Requests end with CR; an LF right after it (a client that ends lines with CR LF) is
// skipped.
void SimulatorServer::receive(QTcpSocket *client)
{
    const auto found = pending_.find(client);
    if (found == pending_.end())
        return;
    QByteArray &bytes = *found;
    bytes += client->readAll();
    qsizetype end;
    while ((end = bytes.indexOf('\r')) >= 0) {
        const QByteArray request = bytes.left(end);
        bytes.remove(0, end + 1);
        const qsizetype start = request.startsWith('\n') ? 1 : 0;
        answer(client,
            std::string_view(request.constData() + start, static_cast<std::size_t>(request.size() - start)));
    }
    if (bytes.size() > static_cast<qsizetype>(hostlink::kMaxRequestBytes)) {
        print_(QStringLiteral("closed a connection: no CR within %1 bytes").arg(hostlink::kMaxRequestBytes));
        client->abort();
    }
}

void SimulatorServer::answer(QTcpSocket *client, std::string_view request)
{
    if (trace_)
        print_(QStringLiteral("recv %1").arg(shown(request)));
    if (silent_)
        return;
    const std::string reply = responder_.reply(request);
    client->write(reply.data(), static_cast<qint64>(reply.size()));
    if (trace_)
        print_(QStringLiteral("sent %1").arg(shown(std::string_view(reply).substr(0, reply.size() - 2))));
}

void SimulatorServer::forget(QTcpSocket *client)
{
    pending_.remove(client);
    client->deleteLater();
    if (trace_)
        print_(QStringLiteral("disconnected"));
}

} // namespace orvanel
