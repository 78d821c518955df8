#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <chrono>
#include <functional>
#include <string_view>

class QTcpSocket;

namespace orvanel {

class HostLinkResponder;

// Serves the host link to one or several clients at a time. Like a PLC it closes a
// connection that stays idle, and on request it goes silent or closes every connection,
// so that a client's time-outs and reconnection can be tried.
class SimulatorServer : public QObject {
public:
    // Further connections are closed at once: each one holds a buffer and a timer.
    static constexpr int kMaxClients = 16;
    using Print = std::function<void(const QString &)>;

    // An idle time-out of zero keeps idle connections open.
    SimulatorServer(HostLinkResponder &responder, std::chrono::milliseconds idleTimeout, Print print);

    bool listen(const QHostAddress &address, quint16 port);
    QString errorString() const { return server_.errorString(); }
    QHostAddress address() const { return server_.serverAddress(); }
    quint16 port() const { return server_.serverPort(); }

    // Silent: requests are read and never answered.
    void setSilent(bool silent) { silent_ = silent; }
    // Trace: every request and reply is printed.
    void setTrace(bool trace) { trace_ = trace; }
    // Closes every connection, as a PLC does with idle ones.
    void dropClients();

private:
    void accept();
    void receive(QTcpSocket *client);
    void answer(QTcpSocket *client, std::string_view request);
    void forget(QTcpSocket *client);

    HostLinkResponder &responder_;
    std::chrono::milliseconds idleTimeout_;
    Print print_;
    QTcpServer server_;
    QHash<QTcpSocket *, QByteArray> pending_; // each client's bytes not yet ended by CR
    bool silent_ = false;
    bool trace_ = false;
};

} // namespace orvanel
