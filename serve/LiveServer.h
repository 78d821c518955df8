#pragma once

#include "serve/BrowserRequest.h"
#include "serve/ClientFrames.h"
#include "serve/LiveMessages.h"
#include "serve/OutputMessages.h"
#include "serve/Pairing.h"
#include "serve/PairingStore.h"
#include "serve/PeerHost.h"
#include "serve/RequestGate.h"
#include "serve/TokenThrottle.h"

#include <QHash>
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

// What became of a page's request: why it was refused (empty when taken), and the mark it
// set, which the page is told of.
struct RequestOutcome {
    QString refusal;
    std::optional<LiveMark> marked {};
};

struct ServeLimits {
    GateLimits gate;
    int maxBrowsers = 16;
    // Pages one pairing may have open at once, so that one phone cannot take every place.
    int maxPagesPerPairing = 4;
    // Browsers paired: a new one beyond replaces the one seen longest ago.
    int maxPairedBrowsers = kMaxPairedBrowsers;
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
    // Requests the pages of one pairing may send in a second together; more are refused.
    int maxRequestsPerSecond = 20;
    // New names one pairing may give itself in a minute.
    int maxNamesPerMinute = 3;
    // Outputs one pairing may switch ON (held or pulsed) in a second, so that no page can
    // chatter a contactor.
    int maxOutputWritesPerSecond = 2;
};

// The web server that shows the last change on a phone. It pairs a browser that shows the
// run's token (the QR code) by giving it a pairing value of its own, serves the page built
// into the program to a paired browser and pushes each cycle's changes to every browser on
// the WebSocket /live. What a page sends goes, read strictly and within the bounds of its
// pairing, to the one handler the program gives (acceptRequests) and nowhere else.
//
// Only tokens are throttled: a browser's pairing cookie is always compared, so that no
// wrong token, from its own address or anywhere, keeps a paired phone out.
//
// Pushing never waits on the network: a message goes into each browser's queue and is
// written as the socket takes it.
class LiveServer : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>; // milliseconds since the epoch

    explicit LiveServer(Pairing pairing = Pairing(), ServeLimits limits = {},
        TokenThrottle throttle = TokenThrottle(), Clock clock = {}, QObject *parent = nullptr);
    ~LiveServer() override;

    // Throws ServeError naming the address and the reason.
    void listen(const QHostAddress &address, quint16 port);
    // Where connections come from: the socket's peer, unless a test plays other hosts.
    void seePeersAs(PeerAddress peerAddress);
    quint16 serverPort() const;
    const Pairing &pairing() const { return pairing_; }
    // The cookie that carries a browser's pairing value: "orvanel-PORT".
    const QByteArray &cookieName() const { return cookieName_; }
    PairingStore &pairings() { return pairings_; }
    // Ends a browser's pairing: its pages are closed, and it needs the QR code again.
    void revoke(const QByteArray &digest);
    // Pages open (or in their handshake) with the pairing of this digest.
    int pagesOf(const QByteArray &digest) const;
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

    // Takes a page's request with who holds the phone (its name, one of the check's people)
    // and says why it was refused, or what it did. The one way from a browser into the program.
    using RequestHandler = std::function<RequestOutcome(const BrowserRequest &request, const QString &who)>;
    void acceptRequests(RequestHandler handler) { requestHandler_ = std::move(handler); }
    // Whether the cycles read the PLC, and what they watch; each sent when it changed.
    void publishMonitor(const LinkStatus &monitor);
    void publishWatched(LiveWatched watched);
    // The wiring suspects that stand, newest first; a browser that connects gets them too.
    // A newest one that was not standing before is told as raised, unless another check was
    // opened.
    void publishSuspects(std::vector<LiveSuspect> suspects, bool otherCheck = false);
    // The names the check knows, for a phone's holder to pick; sent when they changed.
    void publishNames(QStringList names);

    // Takes a named phone's output request with who it is and the page it came from (each
    // page has a number of its own); returns why it was refused, or nothing.
    using OutputHandler
        = std::function<QString(const BrowserRequest &request, const QString &who, quint64 page)>;
    void acceptOutputRequests(OutputHandler handler) { outputHandler_ = std::move(handler); }
    // Whether the phones may switch outputs, and which; a browser that connects gets it too.
    void publishOutputs(LiveOutputs outputs);
    // What a test did to its output.
    void publishOutput(const LiveOutput &output);

signals:
    void browserCountChanged(int count);
    // A browser was paired, revoked, named or seen in a new minute, or the file written.
    void pairingsChanged();
    // A page closed or was dropped: an output it held must not wait for its keep-alives.
    void pageGone(quint64 page);

private:
    struct Browser {
        QWebSocket *socket;
        QTcpSocket *connection; // what the WebSocket runs on, which it does not own
        QByteArray pairing; // the digest of its pairing value
        qint64 lastHeard; // when it last answered a ping (or connected)
        QByteArray pingPayload {}; // of the last ping: only its answer counts as heard
        ClientFrames frames {}; // what it sent, frame by frame
        qsizetype unread = 0; // bytes of it the WebSocket left in the connection
        quint64 page = 0; // its number, from 1
    };
    // A connection in its WebSocket handshake: it holds a browser's place already.
    struct Upgrading {
        QTcpSocket *connection;
        QByteArray pairing;
        QByteArray head; // the request, as it waits in the connection
        bool sentEarly = false; // bytes behind the request before the handshake was answered
    };
    // What one pairing's pages did lately, counted together.
    struct Activity {
        qint64 requestSecond = 0; // the second the last requests came in, and how many
        int requestsInSecond = 0;
        qint64 nameMinute = 0; // the minute of the last new names, and how many
        int namesInMinute = 0;
        qint64 outputSecond = 0; // the second of the last outputs switched ON, and how many
        int outputsInSecond = 0;
    };

    qint64 now() const;
    void pass(QTcpSocket *socket, const RequestHead &head);
    void upgradeToLive(QTcpSocket *socket, const RequestHead &head);
    std::optional<QByteArray> pairedBrowser(QByteArrayView cookieHeader);
    bool showsToken(QByteArrayView token, const QHostAddress &from);
    void addRoutes();
    void answerPage(const QHttpServerRequest &request, QHttpServerResponder &responder, const QString &name,
        const QByteArray &contentType);
    void answerPairing(const QHttpServerRequest &request, QHttpServerResponder &responder);
    void pairBrowser(
        const QHttpServerRequest &request, QHttpServerResponder &responder, const QHostAddress &from);
    void closePages(const QByteArray &digest);
    void addBrowser();
    void acceptBrowser(QWebSocket *socket, const Upgrading &upgraded);
    std::optional<Upgrading> takeUpgrading(const QWebSocket *socket);
    void forgetUpgrading(const QTcpSocket *connection);
    void watchFrames(QTcpSocket *connection);
    void noteUnread(QWebSocket *socket);
    void heard(QWebSocket *socket, const QByteArray &pongPayload);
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
    QString rename(Browser &browser, const QString &name);
    bool tooManyRequests(const QByteArray &pairing);
    QString answerOutput(const Browser &browser, const BrowserRequest &request, const QString &name);

    Pairing pairing_;
    ServeLimits limits_;
    TokenThrottle throttle_;
    Clock clock_;
    PeerAddress peerAddress_ = socketPeer;
    PairingStore pairings_;
    QHash<QByteArray, Activity> activity_; // by pairing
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
    OutputHandler outputHandler_;
    LiveOutputs outputs_;
    quint64 pages_ = 0;
    QStringList names_;
    QTimer *idleTimer_;
    QTimer *pingTimer_;
};

} // namespace orvanel
