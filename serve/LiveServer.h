#pragma once

#include "serve/BrowserRequest.h"
#include "serve/LiveMessages.h"
#include "serve/Pairing.h"
#include "serve/PairingStore.h"
#include "serve/RequestGate.h"
#include "serve/TokenThrottle.h"

#include <QHostAddress>
#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;
class QTcpSocket;
class QTimer;
class QWebSocket;
class QWebSocketServer;

namespace orvanel {

struct ServeLimits {
    GateLimits gate;
    int maxBrowsers = 16;
    // What may wait to be sent to one browser, the answers to its pings included; one that
    // does not read is dropped beyond it.
    qint64 maxQueuedBytes = qint64 { 1024 } * 1024;
    // The kernel's share of it, per browser.
    int sendBufferBytes = 64 * 1024;
    // A browser hears something at least this often, so it can tell a live link.
    int idleMessageMs = 2000;
    int pingMs = 10'000;
    // A browser that answers no ping for this long is gone (a phone asleep, a lost network).
    int silentDropMs = 30'000;
    // Requests a page may send in a second; more are refused.
    int maxRequestsPerSecond = 20;
};

// The read-only web server that shows the last change on a phone. It pairs a browser that
// shows the run's token (the QR code) by giving it a pairing value of its own, serves the
// page built into the program to a paired browser and pushes each cycle's changes to every
// browser on the WebSocket /live. Nothing a browser sends reaches the rest of the program.
//
// Pushing never waits on the network: a message goes into each browser's queue and is
// written as the socket takes it.
class LiveServer : public QObject {
    Q_OBJECT
public:
    explicit LiveServer(Pairing pairing = Pairing(), ServeLimits limits = {},
        TokenThrottle throttle = TokenThrottle(), QObject *parent = nullptr);
    ~LiveServer() override;

    // Throws ServeError naming the address and the reason.
    void listen(const QHostAddress &address, quint16 port);
    quint16 serverPort() const;
    const Pairing &pairing() const { return pairing_; }
    // The cookie that carries a browser's pairing value: "orvanel-PORT".
    const QByteArray &cookieName() const { return cookieName_; }
    PairingStore &pairings() { return pairings_; }
    // Ends a browser's pairing: its pages are closed, and it needs the QR code again.
    void revoke(const QByteArray &digest);
    int browserCount() const { return int(browsers_.size()); }
    // The most bytes any browser has waiting to be sent.
    qint64 largestQueue() const;

    // A monitor cycle found these changes (scan order).
    void publishChanges(std::span<const LiveChange> changes);
    // A monitor cycle ran.
    void publishBeat();
    void publishChecklist(LiveChecklist checklist);
    // The guided check moved; a new page gets it too (without the device done before).
    void publishGuide(LiveGuide guide);

    // Takes a page's request with who the phone is ("スマホ: 山田") and returns why it was
    // refused, or nothing when it was taken. The one way from a browser into the program.
    using RequestHandler = std::function<QString(const BrowserRequest &request, const QString &who)>;
    void acceptRequests(RequestHandler handler) { requestHandler_ = std::move(handler); }
    // Whether the cycles read the PLC, and what they watch; each sent when it changed.
    void publishMonitor(const LinkStatus &monitor);
    void publishWatched(LiveWatched watched);
    // The wiring suspects that stand, newest first; a browser that connects gets them too.
    void publishSuspects(std::vector<LiveSuspect> suspects);

signals:
    void browserCountChanged(int count);
    // A browser was paired, revoked or seen.
    void pairingsChanged();

private:
    struct Browser {
        QWebSocket *socket;
        QTcpSocket *connection; // what the WebSocket runs on, which it does not own
        QByteArray pairing; // the digest of its pairing value
        qint64 lastHeard; // when it last answered a ping (or connected)
        qint64 requestSecond = 0; // the second its last requests came in, and how many
        int requestsInSecond = 0;
    };
    // A connection in its WebSocket handshake: it holds a browser's place already.
    struct Upgrading {
        QTcpSocket *connection;
        QByteArray pairing;
    };

    void pass(QTcpSocket *socket, const RequestHead &head);
    void upgradeToLive(QTcpSocket *socket, const RequestHead &head);
    std::optional<QByteArray> pairedBrowser(QByteArrayView cookieHeader, const QHostAddress &from);
    bool showsToken(QByteArrayView token, const QHostAddress &from);
    void countTry(bool right, const QHostAddress &from);
    void addRoutes();
    void answerPage(const QHttpServerRequest &request, QHttpServerResponder &responder, const QString &name,
        const QByteArray &contentType);
    void answerPairing(const QHttpServerRequest &request, QHttpServerResponder &responder);
    void addBrowser();
    std::optional<Upgrading> takeUpgrading(const QWebSocket *socket);
    void forgetUpgrading(const QTcpSocket *connection);
    void send(const QByteArray &message);
    bool sendTo(QWebSocket *socket, const QString &text, qsizetype bytes);
    // One message to one browser; left out when its queue is full.
    void sendOne(QWebSocket *socket, const QByteArray &message);
    void dropIfOverQueue(QWebSocket *socket);
    std::vector<Browser>::iterator findBrowser(const QWebSocket *socket);
    void drop(QWebSocket *socket);
    void pingOrDrop();
    void hear(QWebSocket *socket, const QString &message);
    QString answerRequest(Browser &browser, const QByteArray &message);
    bool tooManyRequests(Browser &browser);

    Pairing pairing_;
    ServeLimits limits_;
    TokenThrottle throttle_;
    PairingStore pairings_;
    QByteArray cookieName_;
    std::unique_ptr<QHttpServer> http_;
    RequestGate *gate_; // the HTTP server's child
    std::unique_ptr<QWebSocketServer> upgrades_;
    std::vector<Upgrading> upgrading_;
    std::vector<Browser> browsers_;
    std::deque<LiveChange> recent_;
    LiveChecklist checklist_;
    LiveGuide guide_;
    RequestHandler requestHandler_;
    LinkStatus monitor_ { LinkStatus::Kind::Stopped, notConnectedReason() };
    LiveWatched watched_;
    std::vector<LiveSuspect> suspects_;
    QTimer *idleTimer_;
    QTimer *pingTimer_;
};

} // namespace orvanel
