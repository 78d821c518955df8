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

// A browser never has a reason to send more than a close frame.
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
    qCInfo(lcServe) << "listening on" << address << gate_->serverPort();
}

quint16 LiveServer::serverPort() const
{
    return gate_->serverPort();
}

qint64 LiveServer::largestQueue() const
{
    qint64 largest = 0;
    for (const Browser &browser : browsers_)
        largest = std::max(largest, browser.socket->bytesToWrite());
    return largest;
}

void LiveServer::pass(QTcpSocket *socket, const RequestHead &head)
{
    if (head.path() == "/live")
        upgradeToLive(socket, head);
    else
        gate_->handOver(socket);
}

// The WebSocket is opened only for a paired browser on a page of this server: the cookie
// carries the token, and the page's origin is the address the browser asked for.
void LiveServer::upgradeToLive(QTcpSocket *socket, const RequestHead &head)
{
    const QByteArray host = head.field("host");
    const bool sameOrigin
        = !host.isEmpty() && head.field("origin").compare("http://" + host, Qt::CaseInsensitive) == 0;
    if (!sameOrigin || !paired(pairingCookie(head.field("cookie")), socket->peerAddress())) {
        refuseAndClose(socket, 403);
        return;
    }
    if (head.field("upgrade").compare("websocket", Qt::CaseInsensitive) != 0) {
        refuseAndClose(socket, 400);
        return;
    }
    if (browserCount() >= limits_.maxBrowsers) {
        qCInfo(lcServe) << "refused a browser beyond" << limits_.maxBrowsers << "from"
                        << socket->peerAddress();
        refuseAndClose(socket, 503);
        return;
    }
    // The kernel holds little for a browser, so that one that stops reading shows in its queue.
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, limits_.sendBufferBytes);
    upgrades_->handleConnection(socket);
}

// Whether the token pairs the browser. An empty token is no try; a wrong one counts
// against its address, and an address held back is not even compared.
bool LiveServer::paired(QByteArrayView token, const QHostAddress &from)
{
    if (token.isEmpty() || !throttle_.admits(from))
        return false;
    if (pairing_.matches(token)) {
        throttle_.rightToken(from);
        return true;
    }
    qCInfo(lcServe) << "wrong token from" << from;
    throttle_.wrongToken(from);
    return false;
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

// "/?t=TOKEN" pairs the browser: it gets the cookie and goes on to "/", so that the token
// leaves the address bar. "/" with the cookie is the page.
void LiveServer::answerPairing(const QHttpServerRequest &request, QHttpServerResponder &responder)
{
    const QByteArray token = request.query().queryItemValue(QStringLiteral("t")).toLatin1();
    if (token.isEmpty()) {
        answerPage(request, responder, QStringLiteral("index.html"), "text/html; charset=utf-8");
        return;
    }
    if (!paired(token, request.remoteAddress())) {
        answer(responder, StatusCode::Forbidden);
        return;
    }
    answer(responder, StatusCode::SeeOther, {},
        { { "Location", "/" }, { "Set-Cookie", pairing_.setCookieValue() } });
}

void LiveServer::answerPage(const QHttpServerRequest &request, QHttpServerResponder &responder,
    const QString &name, const QByteArray &contentType)
{
    if (!paired(pairingCookie(requestField(request, "cookie")), request.remoteAddress())) {
        answer(responder, StatusCode::Forbidden);
        return;
    }
    answer(responder, StatusCode::Ok, resource(name), { { "Content-Type", contentType } });
}

void LiveServer::addBrowser()
{
    while (QWebSocket *socket = upgrades_->nextPendingConnection()) {
        socket->setParent(this);
        if (browserCount() >= limits_.maxBrowsers) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("too many browsers"));
            socket->deleteLater();
            continue;
        }
        socket->setMaxAllowedIncomingFrameSize(kMaxIncomingMessage);
        socket->setMaxAllowedIncomingMessageSize(kMaxIncomingMessage);
        browsers_.push_back({ socket, QDateTime::currentMSecsSinceEpoch() });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { drop(socket); });
        connect(socket, &QWebSocket::pong, this, [this, socket] {
            if (const auto found = findBrowser(socket); found != browsers_.end())
                found->lastHeard = QDateTime::currentMSecsSinceEpoch();
        });
        qCInfo(lcServe) << "browser connected from" << socket->peerAddress() << "now" << browserCount();
        const std::vector<LiveChange> recent(recent_.begin(), recent_.end());
        const QByteArray hello = helloMessage(recent, checklist_);
        sendTo(socket, QString::fromUtf8(hello), hello.size());
        emit browserCountChanged(browserCount());
    }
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

// Queues the message, which the socket writes when the event loop next runs; false when
// the browser's queue would grow beyond its bound.
bool LiveServer::sendTo(QWebSocket *socket, const QString &text, qsizetype bytes)
{
    if (socket->bytesToWrite() + bytes > limits_.maxQueuedBytes)
        return false;
    socket->sendTextMessage(text);
    return true;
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
    browsers_.erase(found);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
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
