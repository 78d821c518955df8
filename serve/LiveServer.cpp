#include "serve/LiveServer.h"

#include "core/Errors.h"
#include "core/Logging.h"
#include "serve/HttpAnswers.h"

#include <QDateTime>
#include <QFile>
#include <QHttpServer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <array>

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
constexpr qint64 kMinuteMs = 60'000;
constexpr std::size_t kPingPayloadWords = 2;

QByteArray resource(const QString &name)
{
    QFile file(QStringLiteral(":/orvanel/serve/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the browser itself went to the address (a scanned QR code, a link followed): a
// page of another site that loads it as an image, a script or a frame, or with fetch, makes
// no pairing try, and its wrong token holds nobody back. Browsers that do not say are
// taken at their word.
bool navigatedTo(const QHttpServerRequest &request)
{
    const QByteArray mode = requestField(request, "sec-fetch-mode");
    const QByteArray destination = requestField(request, "sec-fetch-dest");
    return (mode.isEmpty() || mode == "navigate") && (destination.isEmpty() || destination == "document");
}

// 429 with the page that says to wait, and when to ask again.
void answerWait(QHttpServerResponder &responder, qint64 waitMs)
{
    answer(responder, StatusCode::TooManyRequests, resource(QStringLiteral("busy.html")),
        { { "Content-Type", "text/html; charset=utf-8" },
            { "Retry-After", QByteArray::number(std::max<qint64>((waitMs + 999) / 1000, 1)) } });
}

} // namespace

LiveServer::LiveServer(
    Pairing pairing, ServeLimits limits, TokenThrottle throttle, Clock clock, QObject *parent)
    : QObject(parent)
    , pairing_(std::move(pairing))
    , limits_(limits)
    , throttle_(std::move(throttle))
    , clock_(std::move(clock))
    , pairings_(limits.maxPairedBrowsers)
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
    connect(&pairings_, &PairingStore::changed, this, &LiveServer::pairingsChanged);
    connect(&pairings_, &PairingStore::saved, this, &LiveServer::pairingsChanged);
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

void LiveServer::seePeersAs(PeerAddress peerAddress)
{
    peerAddress_ = peerAddress;
    gate_->seePeersAs(std::move(peerAddress));
}

quint16 LiveServer::serverPort() const
{
    return gate_->serverPort();
}

qint64 LiveServer::now() const
{
    return clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch();
}

// The pages close before the store forgets the pairing: the digest may be the store's own.
void LiveServer::revoke(const QByteArray &digest)
{
    if (pairings_.byDigest(digest) == nullptr)
        return;
    closePages(digest);
    pairings_.revoke(digest);
    qCInfo(lcServe) << "revoked a pairing";
}

int LiveServer::pagesOf(const QByteArray &digest) const
{
    const auto ofPairing = [&digest](const auto &page) { return page.pairing == digest; };
    return int(std::count_if(browsers_.begin(), browsers_.end(), ofPairing)
        + std::count_if(upgrading_.begin(), upgrading_.end(), ofPairing));
}

// A pairing that ended (revoked, or replaced by a new one) keeps no page open, nor one in
// its handshake.
void LiveServer::closePages(const QByteArray &digest)
{
    std::vector<QWebSocket *> pages;
    for (const Browser &browser : browsers_)
        if (browser.pairing == digest)
            pages.push_back(browser.socket);
    std::vector<QTcpSocket *> handshakes;
    for (const Upgrading &upgrading : upgrading_)
        if (upgrading.pairing == digest)
            handshakes.push_back(upgrading.connection);
    for (QWebSocket *socket : pages)
        drop(socket);
    for (QTcpSocket *connection : handshakes) {
        forgetUpgrading(connection);
        connection->abort();
    }
    activity_.remove(digest);
    if (!pages.empty() || !handshakes.empty())
        qCInfo(lcServe) << "closed" << pages.size() + handshakes.size() << "pages of a pairing that ended";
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
    const QHostAddress from = peerAddress_(*socket);
    const QByteArray host = head.field("host");
    const QByteArray origin = head.field("origin");
    if (host.isEmpty() || origin.compare("http://" + host, Qt::CaseInsensitive) != 0) {
        qCInfo(lcServe).noquote() << "refused a WebSocket from" << from.toString()
                                  << "of another origin:" << QString::fromLatin1(origin.left(100));
        refuseAndClose(socket, 403);
        return;
    }
    const std::optional<QByteArray> pairing = pairedBrowser(head.field("cookie"));
    if (!pairing) {
        qCInfo(lcServe).noquote() << "refused a WebSocket from" << from.toString() << "without a pairing";
        refuseAndClose(socket, 403);
        return;
    }
    if (head.field("upgrade").compare("websocket", Qt::CaseInsensitive) != 0) {
        refuseAndClose(socket, 400);
        return;
    }
    if (pagesOf(*pairing) >= limits_.maxPagesPerPairing
        || browserCount() + int(upgrading_.size()) >= limits_.maxBrowsers) {
        qCInfo(lcServe).noquote() << "refused a browser from" << from.toString() << "beyond"
                                  << limits_.maxPagesPerPairing << "pages of its pairing or"
                                  << limits_.maxBrowsers << "in all";
        refuseAndClose(socket, 503);
        return;
    }
    upgrading_.push_back({ socket, *pairing, socket->peek(socket->bytesAvailable()) });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forgetUpgrading(socket); });
    // Before the WebSocket's own handling of what arrives, so that each byte is seen first.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { watchFrames(socket); });
    // The kernel holds little for a browser, so that one that stops reading shows in its queue.
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, limits_.sendBufferBytes);
    upgrades_->handleConnection(socket);
}

// The digest of the browser's pairing, if its cookie carries one. A cookie is compared
// whatever wrong tokens came from anywhere: a paired phone is never held back, and a
// cookie's value is as hard to guess as the token.
std::optional<QByteArray> LiveServer::pairedBrowser(QByteArrayView cookieHeader)
{
    const QByteArrayView value = cookieValue(cookieHeader, cookieName_);
    if (value.isEmpty())
        return std::nullopt;
    const PairedBrowser *browser = pairings_.find(value);
    if (browser == nullptr)
        return std::nullopt;
    QByteArray digest = browser->digest;
    pairings_.seen(digest, now());
    return digest;
}

// Whether the token of the QR code was shown; a wrong one counts against its address.
bool LiveServer::showsToken(QByteArrayView token, const QHostAddress &from)
{
    const bool right = pairing_.matches(token);
    if (right) {
        throttle_.rightToken(from);
    } else {
        qCInfo(lcServe) << "wrong token from" << from;
        throttle_.wrongToken(from);
    }
    return right;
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
    if (pairedBrowser(requestField(request, "cookie"))) {
        answer(responder, StatusCode::SeeOther, {}, { { "Location", "/" } });
        return;
    }
    const QHostAddress from = peerAddress_(*responder.socket());
    if (!navigatedTo(request)) {
        qCInfo(lcServe) << "a token loaded by a page, not compared, from" << from;
        answer(responder, StatusCode::Forbidden, resource(QStringLiteral("unpaired.html")), kHtml);
        return;
    }
    if (!throttle_.admits(from)) {
        answerWait(responder, throttle_.heldBackMs(from));
        return;
    }
    if (!showsToken(token, from)) {
        answer(responder, StatusCode::Forbidden, resource(QStringLiteral("unpaired.html")), kHtml);
        return;
    }
    pairBrowser(request, responder, from);
}

// A handful of browsers a minute; a pairing beyond the bound replaces the one seen longest
// ago, whose pages close.
void LiveServer::pairBrowser(
    const QHttpServerRequest &request, QHttpServerResponder &responder, const QHostAddress &from)
{
    if (const qint64 wait = throttle_.nextPairingInMs(); wait > 0) {
        qCInfo(lcServe) << "no pairing for" << from << "so soon after the last ones";
        answerWait(responder, wait);
        return;
    }
    throttle_.paired();
    const NewPairing pairing = pairings_.pair(deviceOf(requestField(request, "user-agent")), now());
    qCInfo(lcServe) << "paired a browser from" << from;
    if (!pairing.replaced.isEmpty())
        closePages(pairing.replaced);
    answer(responder, StatusCode::SeeOther, {},
        { { "Location", "/" }, { "Set-Cookie", pairingSetCookie(cookieName_, pairing.value) } });
}

void LiveServer::answerPage(const QHttpServerRequest &request, QHttpServerResponder &responder,
    const QString &name, const QByteArray &contentType)
{
    if (pairedBrowser(requestField(request, "cookie")))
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
        // A client sends nothing before its handshake is answered (RFC 6455); what it sent
        // then went by unwatched.
        const bool sentEarly
            = upgraded && (upgraded->sentEarly || upgraded->connection->bytesAvailable() > 0);
        if (!upgraded || sentEarly) {
            if (sentEarly)
                qCInfo(lcServe) << "closed a WebSocket that sent before its handshake was answered";
            socket->abort(); // gone or revoked during its handshake
            socket->deleteLater();
            continue;
        }
        acceptBrowser(socket, *upgraded);
    }
}

void LiveServer::acceptBrowser(QWebSocket *socket, const Upgrading &upgraded)
{
    socket->setMaxAllowedIncomingFrameSize(kMaxIncomingMessage);
    socket->setMaxAllowedIncomingMessageSize(kMaxIncomingMessage);
    browsers_.push_back({ socket, upgraded.connection, upgraded.pairing, now() });
    browsers_.back().page = ++pages_;
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { drop(socket); });
    connect(socket, &QWebSocket::textMessageReceived, this,
        [this, socket](const QString &message) { hear(socket, message); });
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket] { hear(socket, {}); });
    connect(socket, &QWebSocket::pong, this,
        [this, socket](quint64, const QByteArray &payload) { heard(socket, payload); });
    // After the WebSocket's own handling of what arrived: what it left to read later.
    connect(upgraded.connection, &QTcpSocket::readyRead, this, [this, socket] { noteUnread(socket); });
    // Queued after the WebSocket's own handling of what arrived, which answers each ping
    // at once: the answers count against the queue like any message.
    connect(
        upgraded.connection, &QTcpSocket::readyRead, this, [this, socket] { dropIfOverQueue(socket); },
        Qt::QueuedConnection);
    qCInfo(lcServe) << "browser connected from" << peerAddress_(*upgraded.connection) << "now"
                    << browserCount();
    const std::vector<LiveChange> recent(recent_.begin(), recent_.end());
    const PairedBrowser *paired = pairings_.byDigest(upgraded.pairing);
    sendOne(socket,
        helloMessage(recent, checklist_, monitor_, watched_, guide_,
            paired != nullptr ? paired->name : QString(), names_));
    if (!suspects_.empty())
        sendOne(socket, suspectsMessage(suspects_));
    if (outputs_ != LiveOutputs {})
        sendOne(socket, outputsMessage(outputs_));
    emit browserCountChanged(browserCount());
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

// Runs on each arrival before the WebSocket reads it. Before the handshake is answered
// nothing may follow the request; after it, every frame must come masked. Of what waits,
// the WebSocket left the first `unread` bytes last time, which were seen then.
void LiveServer::watchFrames(QTcpSocket *connection)
{
    const QByteArray waiting = connection->peek(connection->bytesAvailable());
    const auto upgrading = std::find_if(upgrading_.begin(), upgrading_.end(),
        [connection](const Upgrading &each) { return each.connection == connection; });
    if (upgrading != upgrading_.end()) {
        upgrading->sentEarly = upgrading->sentEarly || (!waiting.isEmpty() && waiting != upgrading->head);
        return;
    }
    const auto browser = std::find_if(browsers_.begin(), browsers_.end(),
        [connection](const Browser &each) { return each.connection == connection; });
    if (browser == browsers_.end()
        || browser->frames.take(QByteArrayView(waiting).sliced(std::min(browser->unread, waiting.size()))))
        return;
    qCInfo(lcServe) << "closed a WebSocket that sent an unmasked frame, from" << peerAddress_(*connection);
    QWebSocket *socket = browser->socket;
    socket->close(QWebSocketProtocol::CloseCodeProtocolError, QStringLiteral("unmasked frame"));
    drop(socket);
}

void LiveServer::noteUnread(QWebSocket *socket)
{
    if (const auto browser = findBrowser(socket); browser != browsers_.end())
        browser->unread = browser->connection->bytesAvailable();
}

// Only the answer to the last ping counts: a page that sends pongs of its own without
// reading loses its place like one that answers nothing.
void LiveServer::heard(QWebSocket *socket, const QByteArray &pongPayload)
{
    const auto browser = findBrowser(socket);
    if (browser == browsers_.end() || browser->pingPayload.isEmpty() || pongPayload != browser->pingPayload)
        return;
    browser->lastHeard = now();
    browser->pingPayload.clear();
    pairings_.seen(browser->pairing, now());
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
    const auto still = findBrowser(socket);
    if (refusal.isEmpty() || still == browsers_.end())
        return;
    qCInfo(lcServe).noquote() << "refused a request from" << peerAddress_(*still->connection).toString()
                              << ":" << refusal;
    sendOne(socket, refusedMessage(refusal));
}

QString LiveServer::answerRequest(Browser &browser, const QByteArray &message)
{
    const QByteArray pairing = browser.pairing;
    if (tooManyRequests(pairing))
        return QStringLiteral("操作が速すぎます。少し待ってからどうぞ");
    const BrowserRequestReading reading = readBrowserRequest(message);
    if (!reading.request)
        return reading.refusal;
    const BrowserRequest &request = *reading.request;
    if (request.kind == BrowserRequest::Kind::Name)
        return rename(browser, request.name);
    const PairedBrowser *paired = pairings_.byDigest(pairing);
    if (paired == nullptr)
        return QStringLiteral("この端末のペアリングは取り消されました");
    if (request.kind == BrowserRequest::Kind::Output)
        return answerOutput(browser, request, paired->name);
    if (request.kind == BrowserRequest::Kind::Mark && paired->name.isEmpty())
        return QStringLiteral("先にこの端末の名前を入れてください");
    if (!requestHandler_)
        return QStringLiteral("この操作は受け付けていません");
    QWebSocket *socket = browser.socket;
    const RequestOutcome outcome = requestHandler_(request, paired->name);
    // Taking it may have dropped the browser (its queue full of what it caused).
    if (outcome.marked && findBrowser(socket) != browsers_.end())
        sendOne(socket, markedMessage(*outcome.marked));
    return outcome.refusal;
}

// The name is kept (and written to the file) only when it is new, a few times a minute.
QString LiveServer::rename(Browser &browser, const QString &name)
{
    const PairedBrowser *paired = pairings_.byDigest(browser.pairing);
    if (paired == nullptr)
        return QStringLiteral("この端末のペアリングは取り消されました");
    if (paired->name != name) {
        Activity &activity = activity_[browser.pairing];
        const qint64 minute = now() / kMinuteMs;
        if (minute != activity.nameMinute) {
            activity.nameMinute = minute;
            activity.namesInMinute = 0;
        }
        if (activity.namesInMinute >= limits_.maxNamesPerMinute)
            return QStringLiteral("名前を変えられるのは 1 分に %1 回までです。少し待ってからどうぞ")
                .arg(limits_.maxNamesPerMinute);
        ++activity.namesInMinute;
        pairings_.setName(browser.pairing, name);
    }
    sendOne(browser.socket, phoneMessage(name));
    return {};
}

// An output is switched only by a phone that said who holds it, a few times a second at most.
QString LiveServer::answerOutput(const Browser &browser, const BrowserRequest &request, const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("先にこの端末の名前を入れてください");
    if (request.output == BrowserRequest::Output::Hold || request.output == BrowserRequest::Output::Pulse) {
        Activity &activity = activity_[browser.pairing];
        const qint64 second = now() / 1000;
        if (second != activity.outputSecond) {
            activity.outputSecond = second;
            activity.outputsInSecond = 0;
        }
        if (++activity.outputsInSecond > limits_.maxOutputWritesPerSecond)
            return QStringLiteral("出力を入れられるのは 1 秒に %1 回までです")
                .arg(limits_.maxOutputWritesPerSecond);
    }
    if (!outputHandler_)
        return QStringLiteral("この操作は受け付けていません");
    return outputHandler_(request, name, browser.page);
}

void LiveServer::publishOutputs(LiveOutputs outputs)
{
    if (outputs == outputs_)
        return;
    outputs_ = std::move(outputs);
    send(outputsMessage(outputs_));
}

void LiveServer::publishOutput(const LiveOutput &output)
{
    send(outputMessage(output));
}

// The pages of one pairing share their requests' bound.
bool LiveServer::tooManyRequests(const QByteArray &pairing)
{
    Activity &activity = activity_[pairing];
    const qint64 second = now() / 1000;
    if (second != activity.requestSecond) {
        activity.requestSecond = second;
        activity.requestsInSecond = 0;
    }
    return ++activity.requestsInSecond > limits_.maxRequestsPerSecond;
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

void LiveServer::publishSuspects(std::vector<LiveSuspect> suspects, bool otherCheck)
{
    // Newest first: one raised since the last list stands at its head.
    const bool raised = !otherCheck && !suspects.empty()
        && std::find(suspects_.begin(), suspects_.end(), suspects.front()) == suspects_.end();
    suspects_ = std::move(suspects);
    send(suspectsMessage(suspects_, raised));
}

void LiveServer::publishNames(QStringList names)
{
    if (names == names_)
        return;
    names_ = std::move(names);
    send(namesMessage(names_));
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
            qCInfo(lcServe) << "dropped a browser that does not read";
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
    qCInfo(lcServe) << "dropped a browser that does not read its answers";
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
    const quint64 page = found->page;
    browsers_.erase(found);
    socket->disconnect(this);
    connection->disconnect(this);
    socket->abort();
    socket->deleteLater();
    connection->deleteLater();
    qCInfo(lcServe) << "browser gone, now" << browserCount();
    emit pageGone(page);
    emit browserCountChanged(browserCount());
}

// Each ping carries bytes of its own, which only a page that reads it can answer with.
void LiveServer::pingOrDrop()
{
    const qint64 time = now();
    std::vector<QWebSocket *> silent;
    for (Browser &browser : browsers_) {
        if (time - browser.lastHeard > limits_.silentDropMs) {
            silent.push_back(browser.socket);
            continue;
        }
        std::array<quint32, kPingPayloadWords> words {};
        QRandomGenerator::global()->fillRange(words.data(), words.size());
        browser.pingPayload = QByteArray(reinterpret_cast<const char *>(words.data()), sizeof(words));
        browser.socket->ping(browser.pingPayload);
    }
    for (QWebSocket *socket : silent) {
        qCInfo(lcServe) << "dropped a browser that answers no ping";
        drop(socket);
    }
}

} // namespace orvanel
