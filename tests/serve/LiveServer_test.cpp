#include "serve/LiveServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvanel {
namespace {

const QByteArray kToken = "0123456789abcdef0123456789abcdef";
constexpr int kWaitMs = 5000;

// An HTTP answer as the browser receives it.
struct Answer {
    int status = 0;
    QByteArray head;
    QByteArray body;

    QByteArray field(const QByteArray &name) const
    {
        for (const QByteArray &line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.first(colon).compare(name, Qt::CaseInsensitive) == 0)
                return line.sliced(colon + 1).trimmed();
        }
        return {};
    }
};

// Sends the bytes on a connection of its own and reads until the server closes it.
Answer exchange(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write(request);
    QByteArray received;
    (void)QTest::qWaitFor(
        [&] {
            received += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        kWaitMs);
    received += socket.readAll();
    Answer answer;
    const qsizetype end = received.indexOf("\r\n\r\n");
    answer.head = end < 0 ? received : received.first(end);
    answer.body = end < 0 ? QByteArray() : received.sliced(end + 4);
    answer.status = answer.head.mid(9, 3).toInt();
    return answer;
}

QByteArray get(const QByteArray &target, const QByteArray &fields = {})
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields + "\r\n";
}

QByteArray cookie(const QByteArray &token = kToken)
{
    return "Cookie: orvanel=" + token + "\r\n";
}

QJsonObject json(const QString &message)
{
    return QJsonDocument::fromJson(message.toUtf8()).object();
}

// A browser on /live, collecting what the server pushes.
struct Browser {
    Browser(quint16 port, const QByteArray &token = kToken, QString origin = {})
        : socket(origin.isNull() ? QStringLiteral("http://127.0.0.1:%1").arg(port) : origin)
    {
        QObject::connect(
            &socket, &QWebSocket::textMessageReceived, [this](const QString &m) { messages << m; });
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/live").arg(port)));
        if (!token.isEmpty())
            request.setRawHeader("Cookie", "orvanel=" + token);
        socket.open(request);
    }

    // Whether the socket opened (true) or was turned away (false).
    bool opens()
    {
        (void)QTest::qWaitFor(
            [this] { return socket.state() == QAbstractSocket::ConnectedState || refused(); }, kWaitMs);
        return socket.state() == QAbstractSocket::ConnectedState;
    }
    bool refused() const { return socket.state() == QAbstractSocket::UnconnectedState; }
    QJsonObject next()
    {
        const qsizetype seen = read;
        (void)QTest::qWaitFor([&] { return messages.size() > seen; }, kWaitMs);
        return messages.size() > seen ? json(messages[read++]) : QJsonObject();
    }

    QWebSocket socket;
    QStringList messages;
    qsizetype read = 0;
};

class Server : public ::testing::Test {
protected:
    void start(ServeLimits limits = {})
    {
        server = std::make_unique<LiveServer>(
            Pairing(kToken), limits, TokenThrottle(ThrottleLimits {}, [this] { return now; }));
        server->listen(QHostAddress::LocalHost, 0);
        port = server->serverPort();
    }
    void SetUp() override { start(); }

    qint64 now = 1'000'000;
    std::unique_ptr<LiveServer> server;
    quint16 port = 0;
};

TEST_F(Server, AnythingUnpairedGets403AndNoData)
{
    const QByteArray requests[] = {
        get("/"),
        get("/?t="),
        get("/?t=0123456789abcdef0123456789abcdee"),
        get("/", cookie("0123456789abcdef0123456789abcdee")),
        get("/live.js"),
        get("/live.css", cookie("")),
        get("/favicon.ico", cookie()),
        get("/index.html", cookie()),
        get("/../../etc/passwd", cookie()),
        get("/live", cookie()),
        get("/live", "Upgrade: websocket\r\nConnection: Upgrade\r\nOrigin: http://127.0.0.1\r\n"),
    };
    for (const QByteArray &request : requests) {
        const Answer answer = exchange(port, request);
        EXPECT_EQ(answer.status, 403) << request.toStdString();
        EXPECT_EQ(answer.field("Content-Length"), "0") << request.toStdString();
        EXPECT_TRUE(answer.body.isEmpty()) << request.toStdString();
        EXPECT_FALSE(answer.head.contains(kToken)) << request.toStdString();
    }
}

TEST_F(Server, TheRightTokenGivesTheCookieAndTheCookieThePage)
{
    const Answer pairing = exchange(port, get("/?t=" + kToken));
    EXPECT_EQ(pairing.status, 303);
    EXPECT_EQ(pairing.field("Location"), "/");
    EXPECT_EQ(pairing.field("Set-Cookie"), "orvanel=" + kToken + "; HttpOnly; SameSite=Strict; Path=/");

    const struct {
        QByteArray target;
        QByteArray type;
        QByteArray contains;
    } pages[] = {
        { "/", "text/html; charset=utf-8", "<script src=\"/live.js\"" },
        { "/live.js", "text/javascript; charset=utf-8", "/live" },
        { "/live.css", "text/css; charset=utf-8", "--on" },
    };
    for (const auto &page : pages) {
        const Answer answer = exchange(port, get(page.target, cookie()));
        EXPECT_EQ(answer.status, 200) << page.target.toStdString();
        EXPECT_EQ(answer.field("Content-Type"), page.type);
        EXPECT_TRUE(answer.body.contains(page.contains)) << page.target.toStdString();
        EXPECT_EQ(answer.field("Content-Length").toLongLong(), answer.body.size());
        EXPECT_TRUE(answer.field("Content-Security-Policy").contains("default-src 'none'"));
        EXPECT_TRUE(answer.field("Content-Security-Policy").contains("frame-ancestors 'none'"));
        EXPECT_EQ(answer.field("X-Frame-Options"), "DENY");
        EXPECT_EQ(answer.field("X-Content-Type-Options"), "nosniff");
    }
}

TEST_F(Server, WriteLikeRequestsAreRefusedEvenWhenPaired)
{
    const struct {
        QByteArray request;
        int status;
    } cases[] = {
        { "POST / HTTP/1.1\r\nHost: x\r\n" + cookie() + "Content-Length: 2\r\n\r\nab", 405 },
        { "PUT /live.js HTTP/1.1\r\nHost: x\r\n" + cookie() + "Content-Length: 0\r\n\r\n", 405 },
        { "DELETE / HTTP/1.1\r\nHost: x\r\n" + cookie() + "\r\n", 405 },
        { "PATCH / HTTP/1.1\r\nHost: x\r\n" + cookie() + "\r\n", 405 },
        { "OPTIONS / HTTP/1.1\r\nHost: x\r\n" + cookie() + "\r\n", 405 },
        { "GET / HTTP/1.1\r\nHost: x\r\n" + cookie() + "Content-Length: 3\r\n\r\nabc", 413 },
        { "GET / HTTP/1.1\r\nHost: x\r\n" + cookie() + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 413 },
        { get("/", cookie()) + get("/", cookie()), 400 },
    };
    for (const auto &c : cases) {
        const Answer answer = exchange(port, c.request);
        EXPECT_EQ(answer.status, c.status) << c.request.toStdString();
        EXPECT_TRUE(answer.body.isEmpty()) << c.request.toStdString();
    }
}

TEST_F(Server, HeadsBeyondTheLimitsAreRefused)
{
    EXPECT_EQ(exchange(port, get("/" + QByteArray(9000, 'a'))).status, 431);
    EXPECT_EQ(exchange(port, get("/", QByteArray("X: y\r\n").repeated(60))).status, 431);
    EXPECT_EQ(exchange(port, "GET / HTTP/9\r\n\r\n").status, 400);
}

TEST_F(Server, SlowOrTooManyUnfinishedRequestsAreClosed)
{
    ServeLimits limits;
    limits.gate.maxWaiting = 2;
    limits.gate.headTimeoutMs = 300;
    start(limits);
    QTcpSocket waiting[3];
    for (QTcpSocket &socket : waiting) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, kWaitMs));
        socket.write("GET / HT");
        QTest::qWait(20);
    }
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return waiting[2].state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
    EXPECT_EQ(waiting[0].state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return waiting[0].state() == QAbstractSocket::UnconnectedState; }, kWaitMs))
        << "no head in time";
    EXPECT_TRUE(waiting[0].readAll().isEmpty());
}

TEST_F(Server, RepeatedWrongTokensHoldTheAddressBack)
{
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(exchange(port, get("/?t=0123456789abcdef0123456789abcdee")).status, 403);
    EXPECT_EQ(exchange(port, get("/?t=" + kToken)).status, 403) << "held back: not even compared";
    EXPECT_EQ(exchange(port, get("/", cookie())).status, 403);
    now += 1000;
    EXPECT_EQ(exchange(port, get("/?t=" + kToken)).status, 303);
}

TEST_F(Server, LiveOpensOnlyForThePairedPageOfThisServer)
{
    Browser noCookie(port, {});
    EXPECT_FALSE(noCookie.opens());
    Browser wrongCookie(port, "0123456789abcdef0123456789abcdee");
    EXPECT_FALSE(wrongCookie.opens());
    Browser otherSite(port, kToken, QStringLiteral("http://evil.example"));
    EXPECT_FALSE(otherSite.opens());
    EXPECT_EQ(server->browserCount(), 0);

    Browser paired(port);
    ASSERT_TRUE(paired.opens());
    EXPECT_EQ(paired.next()[u"type"].toString(), "hello");
    EXPECT_EQ(server->browserCount(), 1);
    paired.socket.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->browserCount() == 0; }, kWaitMs));
}

TEST_F(Server, The17thBrowserIsRefused)
{
    std::vector<std::unique_ptr<Browser>> browsers;
    for (int i = 0; i < 16; ++i) {
        browsers.push_back(std::make_unique<Browser>(port));
        ASSERT_TRUE(browsers.back()->opens()) << i;
    }
    Browser seventeenth(port);
    EXPECT_FALSE(seventeenth.opens());
    EXPECT_EQ(server->browserCount(), 16);

    browsers.front()->socket.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->browserCount() == 15; }, kWaitMs));
    Browser next(port);
    EXPECT_TRUE(next.opens()) << "a place that came free is taken again";
}

TEST_F(Server, AChangeCarriesRelayStateCommentAndTheChecklistCount)
{
    Browser browser(port);
    ASSERT_TRUE(browser.opens());
    browser.next();
    server->publishChecklist({ 37, 120, { { QStringLiteral("0004"), QStringLiteral("原点センサ") } } });
    const QJsonObject checklist = browser.next();
    EXPECT_EQ(checklist[u"type"].toString(), "checklist");
    EXPECT_EQ(checklist[u"checklist"][u"unchecked"][0][u"relay"].toString(), "0004");

    const LiveChange changes[] = {
        { 1000, QStringLiteral("0002"), LiveChange::Kind::Off, QString() },
        { 1000, QStringLiteral("0003"), LiveChange::Kind::On, QStringLiteral("非常停止") },
    };
    server->publishChanges(changes);
    const QJsonObject message = browser.next();
    EXPECT_EQ(message[u"type"].toString(), "changes");
    const QJsonObject last = message[u"changes"][1].toObject();
    EXPECT_EQ(last[u"relay"].toString(), "0003");
    EXPECT_EQ(last[u"state"].toString(), "ON");
    EXPECT_EQ(last[u"comment"].toString(), "非常停止");
    EXPECT_EQ(last[u"speech"].toString(), "ゼロ ゼロ ゼロ サン 非常停止\r、オオン");
    EXPECT_EQ(message[u"checklist"][u"checked"].toInt(), 37);
    EXPECT_EQ(message[u"checklist"][u"total"].toInt(), 120);

    server->publishBeat();
    EXPECT_EQ(browser.next()[u"type"].toString(), "beat");

    Browser later(port);
    ASSERT_TRUE(later.opens());
    const QJsonObject hello = later.next();
    EXPECT_EQ(hello[u"changes"].toArray().size(), 2);
    EXPECT_EQ(hello[u"checklist"][u"checked"].toInt(), 37);
}

TEST_F(Server, TheLast50ChangesAreKept)
{
    std::vector<LiveChange> changes;
    for (int i = 0; i < 60; ++i)
        changes.push_back({ i, QString::number(i), LiveChange::Kind::On, {} });
    server->publishChanges(std::span(changes).first(30));
    server->publishChanges(std::span(changes).last(30));
    Browser browser(port);
    ASSERT_TRUE(browser.opens());
    const QJsonArray recent = browser.next()[u"changes"].toArray();
    ASSERT_EQ(recent.size(), 50);
    EXPECT_EQ(recent.first()[u"time"].toInt(), 10);
    EXPECT_EQ(recent.last()[u"time"].toInt(), 59);
}

// A browser that completes its handshake and then never reads again, with a small window.
class SilentBrowser {
public:
    explicit SilentBrowser(quint16 port)
        : fd_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        const int small = 4096;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        const QByteArray handshake = "GET /live HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
            + "\r\nOrigin: http://127.0.0.1:" + QByteArray::number(port) + "\r\n" + cookie()
            + "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
        connected_ = connected_
            && ::send(fd_, handshake.constData(), size_t(handshake.size()), 0) == handshake.size();
    }
    ~SilentBrowser() { ::close(fd_); }

    // Reads the server's answer to the handshake, and nothing after it.
    QByteArray handshakeAnswer()
    {
        QByteArray answer;
        (void)QTest::qWaitFor(
            [&] {
                char byte = 0;
                while (!answer.endsWith("\r\n\r\n") && ::recv(fd_, &byte, 1, MSG_DONTWAIT) == 1)
                    answer += byte;
                return answer.endsWith("\r\n\r\n");
            },
            kWaitMs);
        return connected_ ? answer : QByteArray();
    }

private:
    int fd_;
    bool connected_ = false;
};

TEST_F(Server, ABrowserThatNeverReadsIsDroppedWithItsQueueBounded)
{
    ServeLimits limits;
    limits.maxQueuedBytes = 64 * 1024;
    limits.sendBufferBytes = 8 * 1024;
    start(limits);
    SilentBrowser silent(port);
    ASSERT_TRUE(silent.handshakeAnswer().startsWith("HTTP/1.1 101"));
    Browser reading(port);
    ASSERT_TRUE(reading.opens());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->browserCount() == 2; }, kWaitMs));

    const LiveChange change { 0, QStringLiteral("0003"), LiveChange::Kind::On, QString(100, u'長') };
    qint64 largest = 0;
    for (int i = 0; i < 2000 && server->browserCount() == 2; ++i) {
        server->publishChanges({ &change, 1 });
        QTest::qWait(0);
        largest = std::max(largest, server->largestQueue());
    }
    EXPECT_EQ(server->browserCount(), 1) << "the silent browser is dropped";
    EXPECT_LE(largest, limits.maxQueuedBytes);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reading.messages.size() > 100; }, kWaitMs))
        << "the other goes on";
}

} // namespace
} // namespace orvanel
