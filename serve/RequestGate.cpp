#include "serve/RequestGate.h"

#include "core/Logging.h"
#include "serve/HttpAnswers.h"
#include "serve/PeerHost.h"

#include <QTcpSocket>
#include <QTimer>

namespace orvanel {

namespace {

// Whether the head announces a body: a read-only server takes none.
bool announcesBody(const RequestHead &head)
{
    const QByteArray length = head.field("content-length");
    return head.hasField("transfer-encoding") || (!length.isEmpty() && length != "0");
}

// The refusal a complete reading earns; 0 when it passes.
int refusalOf(const HeadReading &reading, qsizetype received)
{
    using Status = HeadReading::Status;
    if (reading.status == Status::TooLarge)
        return 431;
    if (reading.status == Status::Malformed)
        return 400;
    if (reading.head.method != "GET")
        return 405;
    if (announcesBody(reading.head))
        return 413;
    // Bytes behind the head: one request a connection.
    return received > reading.length ? 400 : 0;
}

} // namespace

RequestGate::RequestGate(GateLimits limits, Pass pass, QObject *parent)
    : QTcpServer(parent)
    , limits_(limits)
    , pass_(std::move(pass))
{
}

void RequestGate::incomingConnection(qintptr handle)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    const QHostAddress host = peerHost(peerAddress_(*socket));
    if (waitingCount() >= limits_.maxWaiting || waitingFrom_.value(host) >= limits_.maxWaitingPerAddress) {
        qCInfo(lcServe) << "too many requests at once; closing one from" << host;
        socket->abort();
        socket->deleteLater();
        return;
    }
    waiting_.insert(socket, host);
    waitingFrom_[host] += 1;
    // The head is read where it lies, so the socket never holds more than a head.
    socket->setReadBufferSize(limits_.head.maxBytes);
    auto *timeout = new QTimer(socket);
    timeout->setObjectName(QStringLiteral("headTimeout"));
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, socket, [this, socket] {
        qCInfo(lcServe) << "no request head in time from" << socket->peerAddress();
        release(socket);
        socket->abort();
        socket->deleteLater();
    });
    timeout->start(limits_.headTimeoutMs);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { examine(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        release(socket);
        socket->deleteLater();
    });
}

void RequestGate::examine(QTcpSocket *socket)
{
    const QByteArray received = socket->peek(socket->bytesAvailable());
    const HeadReading reading = readRequestHead(received, limits_.head);
    if (reading.status == HeadReading::Status::Incomplete)
        return;
    release(socket);
    if (const int refused = refusalOf(reading, received.size()); refused != 0) {
        qCInfo(lcServe) << "refused" << refused << reading.head.method << reading.head.path() << "from"
                        << socket->peerAddress();
        refuseAndClose(socket, refused);
        return;
    }
    pass_(socket, reading.head);
}

// The socket is no longer the gate's to watch: its place, timer and handlers go.
void RequestGate::release(QTcpSocket *socket)
{
    if (const auto found = waiting_.constFind(socket); found != waiting_.cend()) {
        if (--waitingFrom_[*found] == 0)
            waitingFrom_.remove(*found);
        waiting_.erase(found);
        delete socket->findChild<QTimer *>(QStringLiteral("headTimeout"), Qt::FindDirectChildrenOnly);
    }
    disconnect(socket, nullptr, this, nullptr);
}

void RequestGate::handOver(QTcpSocket *socket)
{
    addPendingConnection(socket);
    emit newConnection();
    // The head is already in the socket: the server reads it as it would newly arrived bytes.
    emit socket->readyRead();
}

void refuseAndClose(QTcpSocket *socket, int status)
{
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(refusal(status));
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater(); // gone before the answer: no disconnected comes
}

} // namespace orvanel
