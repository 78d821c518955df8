#include "serve/LiveServer.h"

#include "core/Errors.h"
#include "core/Logging.h"
#include "serve/HttpAnswers.h"

#include <QDateTime>
#include <QFile>
#include <QHttpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>

namespace orvanel {

namespace {

using StatusCode = QHttpServerResponder::StatusCode;

// A page's request is a few fields; anything larger closes its WebSocket.
constexpr quint64 kMaxIncomingMessage = 1024;

QByteArray requestField(const QHttpServerRequest &request, QByteArrayView name)
{
    for (const auto &[fieldName, value] : request.headers())
        if (QByteArrayView(fieldName).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// One answer a connection: it closes once the answer is sent.
void answer(QHttpServerResponder &responder, StatusCode status, const QByteArray &body = {},
    const HeaderFields &fields = {})
{
    responder.writeStatusLine(status);
    for (const auto &[name, value] : securityHeaders())
        responder.writeHeader(name, value);
    for (const auto &[name, value] : fields)
        responder.writeHeader(name, value);
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    responder.writeHeader("Connection", "close");
    responder.writeBody(body);
    responder.socket()->disconnectFromHost();
}

const HeaderFields kHtml { { "Content-Type", "text/html; charset=utf-8" } };

QByteArray resource(const QString &name)
{
    QFile file(QStringLiteral(":/orvanel/serve/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

LiveServer::LiveServer(Pairing pairing, ServeLimits limits, TokenThrottle throttle, QObject *parent)
    : QObject(parent)
    , pairing_(std::move(pairing))
    , limits_(limits)
    , throttle_(std::move(throttle))
    , http_(std::make_unique<QHttpServer>())
    , gate_(new RequestGate(
          limits.gate, [this](QTcpSocket *socket, const RequestHead &head) { pass(socket, head); },
          http_.get()))
    , upgrades_(
          std::make_unique<QWebSocketServer>(QStringLiteral("Orvanel"), QWebSocketServer::NonSecureMode))
    , idleTimer_(new QTimer(this))
    , pingTimer_(new QTimer(this))
{
    addRoutes();
    connect(upgrades_.get(), &QWebSocketServer::newConnection, this, [this] { addBrowser(); });
    idleTimer_->setInterval(limits_.idleMessageMs);
    connect(idleTimer_, &QTimer::timeout, this, [this] { send(idleMessage()); });
    idleTimer_->start();
    pingTimer_->setInterval(limits_.pingMs);
    connect(pingTimer_, &QTimer::timeout, this, [this] { pingOrDrop(); });
    pingTimer_->start();
}

LiveServer::~LiveServer()
{
    // The browsers go before the server whose sockets they use.
    for (const Browser &browser : browsers_) {
        browser.socket->disconnect(this);
        delete browser.socket;
    }
}

void LiveServer::listen(const QHostAddress &address, quint16 port)
{
    if (!gate_->listen(address, port))
        throw ServeError(QStringLiteral("スマホ表示のサーバーを %1 のポート %2 で開けません: %3")
                             .arg(address.toString())
                             .arg(port)
                             .arg(gate_->errorString()));
    http_->bind(gate_);
    cookieName_ = pairingCookieName(gate_->serverPort());
    qCInfo(lcServe) << "listening on" << address << gate_->serverPort();
}

quint16 LiveServer::serverPort() const
{
    return gate_->serverPort();
}

void LiveServer::revoke(const QByteArray &digest)
{
    // Found before the store forgets the pairing: the digest may be the store's own.
    std::vector<QWebSocket *> pages;
    for (const Browser &browser : browsers_)
        if (browser.pairing == digest)
            pages.push_back(browser.socket);
    std::vector<QTcpSocket *> handshakes;
    for (const Upgrading &upgrading : upgrading_)
        if (upgrading.pairing == digest)
            handshakes.push_back(upgrading.connection);
    if (!pairings_.revoke(digest))
        return;
    for (QWebSocket *socket : pages)
        drop(socket);
    for (QTcpSocket *connection : handshakes) {
        forgetUpgrading(connection);
        connection->abort();
    }
    qCInfo(lcServe) << "revoked a pairing; closed" << pages.size() << "pages";
    emit pairingsChanged();
}

qint64 LiveServer::largestQueue() const
{
    qint64 largest = 0;
    for (const Browser &browser : browsers_)
        largest = std::max(largest, browser.socket->bytesToWrite());
    return largest;
}

// A request that asks for another protocol anywhere but /live is refused here: Qt's HTTP
// server would try the upgrade itself, warn on standard error and answer twice.
void LiveServer::pass(QTcpSocket *socket, const RequestHead &head)
{
    if (head.path() == "/live")
        upgradeToLive(socket, head);
    else if (head.hasField("upgrade"))
        refuseAndClose(socket, 400);
    else
        gate_->handOver(socket);
}

// The WebSocket is opened only for a paired browser on a page of this server: the cookie
// carries its pairing value, and the page's origin is the address the browser asked for.
// A browser's place is taken before the handshake completes, so that browsers arriving
// together cannot pass the limit.
void LiveServer::upgradeToLive(QTcpSocket *socket, const RequestHead &head)
{
    const QByteArray host = head.field("host");
    const bool sameOrigin
        = !host.isEmpty() && head.field("origin").compare("http://" + host, Qt::CaseInsensitive) == 0;
    const std::optional<QByteArray> pairing
        = sameOrigin ? pairedBrowser(head.field("cookie"), socket->peerAddress()) : std::nullopt;
    if (!pairing) {
        refuseAndClose(socket, 403);
        return;
    }
    if (head.field("upgrade").compare("websocket", Qt::CaseInsensitive) != 0) {
        refuseAndClose(socket, 400);
        return;
    }
    if (browserCount() + int(upgrading_.size()) >= limits_.maxBrowsers) {
        qCInfo(lcServe) << "refused a browser beyond" << limits_.maxBrowsers << "from"
                        << socket->peerAddress();
        refuseAndClose(socket, 503);
        return;
    }
    upgrading_.push_back({ socket, *pairing });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forgetUpgrading(socket); });
    // The kernel holds little for a browser, so that one that stops reading shows in its queue.
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, limits_.sendBufferBytes);
    upgrades_->handleConnection(socket);
}

// The digest of the browser's pairing, if its cookie carries one. Like the token, a value
// is compared only when the throttle admits its address, and a wrong one counts.
std::optional<QByteArray> LiveServer::pairedBrowser(QByteArrayView cookieHeader, const QHostAddress &from)
{
    const QByteArrayView value = cookieValue(cookieHeader, cookieName_);
    if (value.isEmpty() || !throttle_.admits(from))
        return std::nullopt;
    const PairedBrowser *browser = pairings_.find(value);
    countTry(browser != nullptr, from);
    if (browser == nullptr)
        return std::nullopt;
    QByteArray digest = browser->digest;
    pairings_.seen(digest, QDateTime::currentMSecsSinceEpoch());
    emit pairingsChanged();
    return digest;
}

// Whether the token of the QR code was shown; an empty one is no try.
bool LiveServer::showsToken(QByteArrayView token, const QHostAddress &from)
{
    if (token.isEmpty() || !throttle_.admits(from))
        return false;
    const bool right = pairing_.matches(token);
    countTry(right, from);
    return right;
}

void LiveServer::countTry(bool right, const QHostAddress &from)
{
    if (right) {
        throttle_.rightToken(from);
        return;
    }
    qCInfo(lcServe) << "wrong token or pairing value from" << from;
    throttle_.wrongToken(from);
}

void LiveServer::addRoutes()
{
    using Method = QHttpServerRequest::Method;
    http_->route(
        "/", Method::Get, [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            answerPairing(request, responder);
        });
    http_->route(
        "/live.js", Method::Get, [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            answerPage(request, responder, QStringLiteral("live.js"), "text/javascript; charset=utf-8");
        });
    http_->route("/live.css", Method::Get,
        [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            answerPage(request, responder, QStringLiteral("live.css"), "text/css; charset=utf-8");
        });
    http_->setMissingHandler([](const QHttpServerRequest &, QHttpServerResponder &&responder) {
        answer(responder, StatusCode::Forbidden);
    });
}

// "/?t=TOKEN" pairs the browser: it gets a pairing value of its own in the cookie and goes
// on to "/", so that the token leaves the address bar; a browser paired already keeps its
// pairing. "/" with the cookie is the page. Without either, the browser learns only that
// it must scan the QR code on the PC.
void LiveServer::answerPairing(const QHttpServerRequest &request, QHttpServerResponder &responder)
{
    const QByteArray token = request.query().queryItemValue(QStringLiteral("t")).toLatin1();
    if (token.isEmpty()) {
        answerPage(request, responder, QStringLiteral("index.html"), "text/html; charset=utf-8");
        return;
    }
    const QHostAddress from = request.remoteAddress();
    if (pairedBrowser(requestField(request, "cookie"), from)) {
        answer(responder, StatusCode::SeeOther, {}, { { "Location", "/" } });
        return;
    }
    if (!showsToken(token, from)) {
        answer(responder, StatusCode::Forbidden, resource(QStringLiteral("unpaired.html")), kHtml);
        return;
    }
    const QByteArray value
        = pairings_.pair(deviceOf(requestField(request, "user-agent")), QDateTime::currentMSecsSinceEpoch());
    qCInfo(lcServe) << "paired a browser from" << from;
    emit pairingsChanged();
    answer(responder, StatusCode::SeeOther, {},
        { { "Location", "/" }, { "Set-Cookie", pairingSetCookie(cookieName_, value) } });
}

void LiveServer::answerPage(const QHttpServerRequest &request, QHttpServerResponder &responder,
    const QString &name, const QByteArray &contentType)
{
    if (pairedBrowser(requestField(request, "cookie"), request.remoteAddress()))
        answer(responder, StatusCode::Ok, resource(name), { { "Content-Type", contentType } });
    else if (name == u"index.html")
        answer(responder, StatusCode::Forbidden, resource(QStringLiteral("unpaired.html")), kHtml);
    else
        answer(responder, StatusCode::Forbidden);
}

void LiveServer::addBrowser()
{
    while (QWebSocket *socket = upgrades_->nextPendingConnection()) {
        socket->setParent(this);
        const std::optional<Upgrading> upgraded = takeUpgrading(socket);
        if (!upgraded) {
            socket->abort(); // gone or revoked during its handshake
            socket->deleteLater();
            continue;
        }
        socket->setMaxAllowedIncomingFrameSize(kMaxIncomingMessage);
        socket->setMaxAllowedIncomingMessageSize(kMaxIncomingMessage);
        browsers_.push_back(
            { socket, upgraded->connection, upgraded->pairing, QDateTime::currentMSecsSinceEpoch() });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { drop(socket); });
        connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString &message) { hear(socket, message); });
        connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket] { hear(socket, {}); });
        connect(socket, &QWebSocket::pong, this, [this, socket] {
            if (const auto found = findBrowser(socket); found != browsers_.end())
                found->lastHeard = QDateTime::currentMSecsSinceEpoch();
        });
        // Queued after the WebSocket's own handling of what arrived, which answers each ping
        // at once: the answers count against the queue like any message.
        connect(
            upgraded->connection, &QTcpSocket::readyRead, this, [this, socket] { dropIfOverQueue(socket); },
            Qt::QueuedConnection);
        qCInfo(lcServe) << "browser connected from" << socket->peerAddress() << "now" << browserCount();
        const std::vector<LiveChange> recent(recent_.begin(), recent_.end());
        const PairedBrowser *paired = pairings_.byDigest(upgraded->pairing);
        sendOne(socket,
            helloMessage(recent, checklist_, monitor_, watched_, guide_,
                paired != nullptr ? paired->name : QString()));
        if (!suspects_.empty())
            sendOne(socket, suspectsMessage(suspects_));
        emit browserCountChanged(browserCount());
    }
}

// The handshake a new WebSocket came from (the same peer address and port); none when its
// connection is gone.
std::optional<LiveServer::Upgrading> LiveServer::takeUpgrading(const QWebSocket *socket)
{
    const auto found
        = std::find_if(upgrading_.begin(), upgrading_.end(), [socket](const Upgrading &upgrading) {
              return upgrading.connection->peerPort() == socket->peerPort()
                  && upgrading.connection->peerAddress() == socket->peerAddress();
          });
    if (found == upgrading_.end())
        return std::nullopt;
    Upgrading upgraded = *found;
    upgrading_.erase(found);
    return upgraded;
}

void LiveServer::forgetUpgrading(const QTcpSocket *connection)
{
    std::erase_if(
        upgrading_, [connection](const Upgrading &upgrading) { return upgrading.connection == connection; });
}

void LiveServer::publishChanges(std::span<const LiveChange> changes)
{
    if (changes.empty())
        return;
    // A cycle can change 160 relays; the page keeps the last few.
    const std::span<const LiveChange> kept
        = changes.last(std::min<std::size_t>(changes.size(), kRecentChanges));
    recent_.insert(recent_.end(), kept.begin(), kept.end());
    while (recent_.size() > std::size_t(kRecentChanges))
        recent_.pop_front();
    send(changesMessage(kept, checklist_));
}

void LiveServer::publishBeat()
{
    send(beatMessage());
}

void LiveServer::publishChecklist(LiveChecklist checklist)
{
    checklist_ = std::move(checklist);
    send(checklistMessage(checklist_));
}

void LiveServer::publishGuide(LiveGuide guide)
{
    send(guideMessage(guide));
    guide.done.reset();
    guide_ = std::move(guide);
}

// A page's request: refused with a message that says why, or taken by the program.
void LiveServer::hear(QWebSocket *socket, const QString &message)
{
    const auto browser = findBrowser(socket);
    if (browser == browsers_.end())
        return;
    const QString refusal = answerRequest(*browser, message.toUtf8());
    // Taking the request may have dropped the browser (its queue full of what it caused).
    if (refusal.isEmpty() || findBrowser(socket) == browsers_.end())
        return;
    qCInfo(lcServe).noquote() << "refused a request from" << socket->peerAddress().toString() << ":"
                              << refusal;
    sendOne(socket, refusedMessage(refusal));
}

QString LiveServer::answerRequest(Browser &browser, const QByteArray &message)
{
    const QByteArray pairing = browser.pairing;
    if (tooManyRequests(browser))
        return QStringLiteral("操作が速すぎます。少し待ってからどうぞ");
    const BrowserRequestReading reading = readBrowserRequest(message);
    if (!reading.request)
        return reading.refusal;
    const BrowserRequest &request = *reading.request;
    if (request.kind == BrowserRequest::Kind::Name) {
        if (!pairings_.setName(pairing, request.name))
            return QStringLiteral("この端末のペアリングは取り消されました");
        sendOne(browser.socket, phoneMessage(request.name));
        emit pairingsChanged();
        return {};
    }
    const PairedBrowser *paired = pairings_.byDigest(pairing);
    if (paired == nullptr)
        return QStringLiteral("この端末のペアリングは取り消されました");
    if (request.kind == BrowserRequest::Kind::Mark && paired->name.isEmpty())
        return QStringLiteral("先にこの端末の名前を入れてください");
    if (!requestHandler_)
        return QStringLiteral("この操作は受け付けていません");
    return requestHandler_(request, phoneLabel(paired->name));
}

bool LiveServer::tooManyRequests(Browser &browser)
{
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (second != browser.requestSecond) {
        browser.requestSecond = second;
        browser.requestsInSecond = 0;
    }
    return ++browser.requestsInSecond > limits_.maxRequestsPerSecond;
}

void LiveServer::publishMonitor(const LinkStatus &monitor)
{
    if (monitor == monitor_)
        return;
    monitor_ = monitor;
    send(monitorMessage(monitor_));
}

void LiveServer::publishWatched(LiveWatched watched)
{
    if (watched == watched_)
        return;
    watched_ = std::move(watched);
    send(watchedMessage(watched_));
}

void LiveServer::publishSuspects(std::vector<LiveSuspect> suspects)
{
    suspects_ = std::move(suspects);
    send(suspectsMessage(suspects_));
}

void LiveServer::send(const QByteArray &message)
{
    idleTimer_->start();
    const QString text = QString::fromUtf8(message);
    // A socket that fails while written to may leave the list at once.
    std::vector<QWebSocket *> sockets;
    for (const Browser &browser : browsers_)
        sockets.push_back(browser.socket);
    for (QWebSocket *socket : sockets) {
        if (findBrowser(socket) != browsers_.end() && !sendTo(socket, text, message.size())) {
            qCInfo(lcServe) << "dropped a browser that does not read, from" << socket->peerAddress();
            drop(socket);
        }
    }
}

void LiveServer::sendOne(QWebSocket *socket, const QByteArray &message)
{
    sendTo(socket, QString::fromUtf8(message), message.size());
}

// Queues the message, which the socket writes when the event loop next runs; false when
// the browser's queue would grow beyond its bound. Room is kept for the answers to one
// read's worth of pings.
bool LiveServer::sendTo(QWebSocket *socket, const QString &text, qsizetype bytes)
{
    if (socket->bytesToWrite() + bytes + limits_.gate.head.maxBytes > limits_.maxQueuedBytes)
        return false;
    socket->sendTextMessage(text);
    return true;
}

// A browser that sends pings and never reads the answers fills its queue as surely as one
// that reads no messages.
void LiveServer::dropIfOverQueue(QWebSocket *socket)
{
    if (findBrowser(socket) == browsers_.end()
        || socket->bytesToWrite() + limits_.gate.head.maxBytes <= limits_.maxQueuedBytes)
        return;
    qCInfo(lcServe) << "dropped a browser that does not read its answers, from" << socket->peerAddress();
    drop(socket);
}

std::vector<LiveServer::Browser>::iterator LiveServer::findBrowser(const QWebSocket *socket)
{
    return std::find_if(browsers_.begin(), browsers_.end(),
        [socket](const Browser &browser) { return browser.socket == socket; });
}

void LiveServer::drop(QWebSocket *socket)
{
    const auto found = findBrowser(socket);
    if (found == browsers_.end())
        return;
    QTcpSocket *connection = found->connection;
    browsers_.erase(found);
    socket->disconnect(this);
    connection->disconnect(this);
    socket->abort();
    socket->deleteLater();
    connection->deleteLater();
    qCInfo(lcServe) << "browser gone, now" << browserCount();
    emit browserCountChanged(browserCount());
}

void LiveServer::pingOrDrop()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::vector<QWebSocket *> silent;
    for (const Browser &browser : browsers_) {
        if (now - browser.lastHeard > limits_.silentDropMs)
            silent.push_back(browser.socket);
        else
            browser.socket->ping();
    }
    for (QWebSocket *socket : silent) {
        qCInfo(lcServe) << "dropped a browser that answers no ping, from" << socket->peerAddress();
        drop(socket);
    }
}

} // namespace orvanel
