/*
 * Runs a LiveServer on loopback sockets and checks what a client can get from it: pages, cookies,
 * WebSocket messages, refusals and closed connections. The Server fixture starts a server with a
 * clock the test moves and pairs one browser in advance. Tests then talk to it with exchange() for
 * single HTTP requests, Browser for a well-behaved page, RawBrowser for one that misbehaves, and
 * Hosts to make connections seem to come from elsewhere. Server and clients live on the test's
 * thread, so a test has to wait or process events before the server can answer.
 */
#include "serve/LiveServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <atomic>
#include <cerrno>
#include <future>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvanel {
namespace {

// The wrong token used by the tests differs from this one in its last digit alone, so its length
// or form cannot be what gets it refused.
const QByteArray kToken = "0123456789abcdef0123456789abcdef";
// An upper bound for one wait. qWaitFor() returns as soon as its condition holds, so a passing
// test seldom spends it.
constexpr int kWaitMs = 5000;

// An HTTP answer as the browser receives it.
struct Answer {
    // Stays 0 when the connection closed without an answer, because toInt() gives 0 for an empty
    // text.
    int status = 0;
    QByteArray head;
    QByteArray body;

    // Finds a field by its name without regard to case, as HTTP field names require. Splitting at
    // the line feed leaves a carriage return on each line, which trimmed() removes: "Location:
    // /\r" gives "/". A missing field gives an empty array, which the tests read as "not sent".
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

// Sends the bytes on the connection and reads until the server closes it.
Answer exchangeOn(QTcpSocket &socket, const QByteArray &request)
{
    // Works before the connection stands too: a connecting QTcpSocket keeps the bytes and sends
    // them once it is connected.
    socket.write(request);
    QByteArray received;
    (void)QTest::qWaitFor(
        [&] {
            // The end of the answer is told by the server's close, not by Content-Length. That
            // lets a test compare the announced length with what really came, and shows bytes sent
            // after the first answer.
            received += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        kWaitMs);
    received += socket.readAll();
    Answer answer;
    // Without a blank line everything counts as head and the body is empty. A second answer on the
    // same connection would land in the body, which is how a test can see that there was just one.
    const qsizetype end = received.indexOf("\r\n\r\n");
    answer.head = end < 0 ? received : received.first(end);
    answer.body = end < 0 ? QByteArray() : received.sliced(end + 4);
    // The code starts at index 9 of the status line: "HTTP/1.1 403" gives 403.
    answer.status = answer.head.mid(9, 3).toInt();
    return answer;
}

// The same on a connection of its own.
Answer exchange(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return exchangeOn(socket, request);
}

QByteArray get(const QByteArray &target, const QByteArray &fields = {})
{
    // The fields are whole lines, each with its own line end; the last line end here is the blank
    // line that closes the head. Results can therefore be joined to send two requests at once.
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields + "\r\n";
}

QByteArray cookieField(const QByteArray &nameAndValue)
{
    return "Cookie: " + nameAndValue + "\r\n";
}

// Pairs a browser with the token: the cookie the server gives it, "orvanel-PORT=VALUE".
QByteArray pairBrowser(quint16 port)
{
    // Keeps what stands before the first semicolon, so the attributes fall away. When no cookie
    // came, indexOf() gives -1, and max() turns that into 0, a length first() accepts, for an
    // empty result. Each call uses up one of the pairings the server grants in a minute.
    const QByteArray setCookie = exchange(port, get("/?t=" + kToken)).field("Set-Cookie");
    return setCookie.first(std::max<qsizetype>(setCookie.indexOf(';'), 0));
}

QByteArray unpairedPage()
{
    // Reads the page from the resources built into the program, so answers are compared with its
    // exact bytes. If it could not be opened the result would be empty, which the check for its
    // Japanese text would catch.
    QFile page(QStringLiteral(":/orvanel/serve/unpaired.html"));
    return page.open(QIODevice::ReadOnly) ? page.readAll() : QByteArray();
}

QJsonObject json(const QString &message)
{
    // Text that is no JSON gives an empty object, so a test fails on the missing member.
    return QJsonDocument::fromJson(message.toUtf8()).object();
}

// A browser on /live with a cookie ("orvanel-PORT=VALUE"), collecting what the server pushes.
struct Browser {
    // An origin left out is null and becomes the server's own address, as a page loaded from it
    // would send. A test passes another origin to play a foreign site, or an empty cookie to send
    // no cookie field at all.
    Browser(quint16 port, const QByteArray &cookie, QString origin = {})
        : socket(origin.isNull() ? QStringLiteral("http://127.0.0.1:%1").arg(port) : origin)
    {
        // Connected before open(), so that the hello the server sends right after the handshake is
        // collected as well.
        QObject::connect(
            &socket, &QWebSocket::textMessageReceived, [this](const QString &m) { messages << m; });
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/live").arg(port)));
        if (!cookie.isEmpty())
            request.setRawHeader("Cookie", cookie);
        // Only starts the handshake; opens() waits for how it ends.
        socket.open(request);
    }

    // Whether the socket opened (true) or was turned away (false).
    bool opens()
    {
        (void)QTest::qWaitFor(
            [this] { return socket.state() == QAbstractSocket::ConnectedState || refused(); }, kWaitMs);
        return socket.state() == QAbstractSocket::ConnectedState;
    }
    // Also true once an open page was closed, which is how a test sees a revoked one go.
    bool refused() const { return socket.state() == QAbstractSocket::UnconnectedState; }
    QJsonObject next()
    {
        // Messages are handed out in the order they came. The index moves on only when there was
        // one, so a wait that ran out gives an empty object and loses nothing. As the list keeps
        // the messages read, its size compared with read tells whether something is still unread.
        const qsizetype seen = read;
        (void)QTest::qWaitFor([&] { return messages.size() > seen; }, kWaitMs);
        return messages.size() > seen ? json(messages[read++]) : QJsonObject();
    }

    QWebSocket socket;
    QStringList messages;
    qsizetype read = 0;
};

// Plays several hosts on loopback: the server sees each connection a test opens through
// Hosts come from the address the test gave it, and any other from where it really comes.
class Hosts {
public:
    explicit Hosts(LiveServer &server)
    {
        // Connections on loopback share one address and differ by their local port, so the port is
        // the key. A port nobody played falls back to the real address. The function keeps a
        // pointer to this object, which must therefore live as long as the server may ask.
        server.seePeersAs([this](const QAbstractSocket &socket) {
            return playing_.value(socket.peerPort(), socket.peerAddress());
        });
    }

    // The local port a connection binds to plays the host.
    void play(quint16 localPort, const QHostAddress &host) { playing_.insert(localPort, host); }

    // A connection of its own from the host, the request sent; the answer once the server
    // closed it.
    Answer exchange(quint16 port, const QHostAddress &host, const QByteArray &request)
    {
        // The temporary owner lives until the whole expression is done, so the socket outlasts the
        // exchange.
        return exchangeOn(*connect(port, host), request);
    }

    std::unique_ptr<QTcpSocket> connect(quint16 port, const QHostAddress &host)
    {
        auto socket = std::make_unique<QTcpSocket>();
        // Binding to port 0 lets the system choose the port before connecting, so the host is
        // entered before the server can see the connection. Entered afterwards, the server might
        // already have taken it for loopback.
        socket->bind(QHostAddress::LocalHost, 0);
        play(socket->localPort(), host);
        socket->connectToHost(QHostAddress::LocalHost, port);
        return socket;
    }

private:
    // Entries stay after a connection ends; insert() replaces the old host if the same port is
    // played again.
    QHash<quint16, QHostAddress> playing_;
};

// Gives each test a server of its own on a free port with one paired browser. A test that needs
// other limits calls start() again, which replaces the server and with it port and paired, so
// values taken from them before belong to the old one.
class Server : public ::testing::Test {
protected:
    void start(ServeLimits limits = {}, quint16 onPort = 0, ThrottleLimits throttle = {})
    {
        // The old server is destroyed before the new one is made, so its port is free for a
        // restart on the same number.
        server.reset();
        // The throttle and the server read the same variable as their clock, so a test can let a
        // minute pass by adding 60'000 to now.
        server = std::make_unique<LiveServer>(
            Pairing(kToken), limits, TokenThrottle(throttle, [this] { return now; }), [this] { return now; });
        server->listen(QHostAddress::LocalHost, onPort);
        port = server->serverPort();
        // This pairing counts towards those allowed in a minute, so a test has one fewer left for
        // itself.
        paired = pairBrowser(port);
    }
    void SetUp() override { start(); }

    QByteArray cookie() const { return cookieField(paired); }

    // In milliseconds. It is declared before the server and so destroyed after it, because the
    // server's clocks read it by reference.
    qint64 now = 1'000'000;
    std::unique_ptr<LiveServer> server;
    quint16 port = 0;
    QByteArray paired; // the cookie of a browser paired at the start
};

TEST_F(Server, AnythingUnpairedGets403AndNoData)
{
    // The port is part of the name because browsers share cookies between the ports of one host.
    // Two of the rows send the right value under another name, and these must fail like a wrong
    // value.
    const QByteArray cookieName = "orvanel-" + QByteArray::number(port);
    // The page itself tells a browser to scan the QR code; anything else has no body.
    const struct {
        QByteArray request;
        // True for requests to "/", whose refusal carries the page for people; the others get an
        // empty body.
        bool page;
    } cases[] = {
        { get("/"), true },
        { get("/?t="), true },
        { get("/?t=0123456789abcdef0123456789abcdee"), true },
        { get("/", cookieField(cookieName + "=0123456789abcdef0123456789abcdee")), true },
        { get("/", cookieField(cookieName + '=' + kToken)), true }, // the token is no cookie
        { get("/", cookieField("orvanel=" + paired.sliced(paired.indexOf('=') + 1))), true },
        { get("/", cookieField("orvanel-1" + paired)), true }, // another port's
        { get("/live.js"), false },
        { get("/live.css", cookieField(cookieName + '=')), false },
        { get("/favicon.ico", cookie()), false },
        { get("/index.html", cookie()), false },
        { get("/../../etc/passwd", cookie()), false },
        { get("/live", cookie()), false },
        { get("/live", "Upgrade: websocket\r\nConnection: Upgrade\r\nOrigin: http://127.0.0.1\r\n"), false },
    };
    for (const auto &c : cases) {
        const Answer answer = exchange(port, c.request);
        EXPECT_EQ(answer.status, 403) << c.request.toStdString();
        EXPECT_EQ(answer.body, c.page ? unpairedPage() : QByteArray()) << c.request.toStdString();
        EXPECT_EQ(answer.field("Content-Length").toLongLong(), answer.body.size()) << c.request.toStdString();
        // A refusal must give away neither the token nor a new pairing.
        EXPECT_FALSE(answer.head.contains(kToken)) << c.request.toStdString();
        EXPECT_FALSE(answer.head.contains("Set-Cookie")) << c.request.toStdString();
    }
    EXPECT_TRUE(unpairedPage().contains("QR コード"));
    EXPECT_FALSE(unpairedPage().contains("<script")) << "a page without data";
}

TEST_F(Server, TheTokenPairsEachBrowserWithAValueOfItsOwnAndThatValueGivesThePage)
{
    // The answer redirects to "/", so the browser goes on at an address that no longer holds the
    // token.
    const Answer pairing = exchange(port, get("/?t=" + kToken));
    EXPECT_EQ(pairing.status, 303);
    EXPECT_EQ(pairing.field("Location"), "/");
    // Matches the field from start to end, so a missing, added or reordered attribute fails. The
    // group captures the 32 digits of the value for the comparisons below.
    const QRegularExpression cookiePattern(
        QStringLiteral("^orvanel-%1=([0-9a-f]{32}); Max-Age=34560000; HttpOnly; SameSite=Strict; Path=/$")
            .arg(port));
    const QRegularExpressionMatch cookie
        = cookiePattern.match(QString::fromLatin1(pairing.field("Set-Cookie")));
    ASSERT_TRUE(cookie.hasMatch()) << pairing.field("Set-Cookie").toStdString();
    EXPECT_NE(cookie.captured(1).toLatin1(), kToken);
    EXPECT_NE("orvanel-" + QByteArray::number(port) + '=' + cookie.captured(1).toLatin1(), paired)
        << "each browser has its own";
    // The one from start() and the one just made.
    EXPECT_EQ(server->pairings().browsers().size(), 2U);

    // Showing the token again with a valid cookie redirects as before but makes no second entry.
    const Answer again = exchange(port, get("/?t=" + kToken, cookieField(paired)));
    EXPECT_EQ(again.status, 303);
    EXPECT_TRUE(again.field("Set-Cookie").isEmpty()) << "a paired browser keeps its pairing";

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
        // Another cookie stands in front, so the server has to find its own among several in one
        // field.
        const Answer answer = exchange(port, get(page.target, cookieField("theme=dark; " + paired)));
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

TEST_F(Server, ARevokedBrowserLosesItsPagesAndOthersKeepTheirs)
{
    // A second pairing shows that revoking touches one browser and leaves the other's page and
    // cookie working.
    const QByteArray other = pairBrowser(port);
    Browser revoked(port, paired);
    Browser kept(port, other);
    ASSERT_TRUE(revoked.opens());
    ASSERT_TRUE(kept.opens());
    const QSignalSpy changed(server.get(), &LiveServer::pairingsChanged);

    // The value after the equals sign finds the pairing, while revoke() wants its digest.
    server->revoke(server->pairings().find(paired.sliced(paired.indexOf('=') + 1))->digest);
    EXPECT_TRUE(QTest::qWaitFor([&] { return revoked.refused(); }, kWaitMs)) << "its page is closed";
    EXPECT_EQ(exchange(port, get("/", cookie())).status, 403);
    // The cookie is as good as none from now on, for the WebSocket as well as for the page.
    Browser reopened(port, paired);
    EXPECT_FALSE(reopened.opens());
    EXPECT_EQ(exchange(port, get("/", cookieField(other))).status, 200);
    EXPECT_EQ(kept.socket.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(server->pairings().browsers().size(), 1U);
    // At least one, as the test does not fix how often a single revoke may report.
    EXPECT_GE(changed.count(), 1);
}

TEST_F(Server, APairingKeptInAFileOutlivesTheServer)
{
    const QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("pairings.json"));
    // A false result means that the file was taken into use.
    ASSERT_FALSE(server->pairings().keepIn(file));
    const QByteArray kept = pairBrowser(port);
    // Noted before start() overwrites it. The restart needs the same port because the cookie's
    // name contains it.
    const quint16 samePort = port;

    // The test does not call waitSaved(), so the pairing must have reached the file by the time
    // the first server is gone.
    start({}, samePort);
    ASSERT_FALSE(server->pairings().keepIn(file));
    Browser returning(port, kept);
    EXPECT_TRUE(returning.opens()) << "a phone paired before comes back by itself";
    EXPECT_EQ(exchange(port, get("/", cookieField(kept))).status, 200);
}

TEST_F(Server, WriteLikeRequestsAreRefusedEvenWhenPaired)
{
    // Each request but none of the answers depends on the pairing: the methods get 405, a GET with
    // a body 413 whether its length is announced or it comes in chunks, and two requests sent at
    // once 400.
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
    // None of the three has a cookie, yet none gets 403: the form of the head is judged before the
    // pairing. The first has an overlong target, the second too many fields, the third an HTTP
    // version that is not accepted.
    EXPECT_EQ(exchange(port, get("/" + QByteArray(9000, 'a'))).status, 431);
    EXPECT_EQ(exchange(port, get("/", QByteArray("X: y\r\n").repeated(60))).status, 431);
    EXPECT_EQ(exchange(port, "GET / HTTP/9\r\n\r\n").status, 400);
}

TEST_F(Server, SlowOrTooManyUnfinishedRequestsAreClosed)
{
    ServeLimits limits;
    // Two places for three connections, and a timeout short enough to wait for. The timeout runs
    // in real time, as the test leaves now alone.
    limits.gate.maxWaiting = 2;
    limits.gate.headTimeoutMs = 300;
    start(limits);
    QTcpSocket waiting[3];
    for (QTcpSocket &socket : waiting) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, kWaitMs));
        // Half a request line, so the request stays unfinished.
        socket.write("GET / HT");
        // Gives the server time to take this connection before the next, so that the third is the
        // one over the limit.
        QTest::qWait(20);
    }
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return waiting[2].state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
    // The newcomer was turned away and the connections already waiting kept their places.
    EXPECT_EQ(waiting[0].state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return waiting[0].state() == QAbstractSocket::UnconnectedState; }, kWaitMs))
        << "no head in time";
    // Closed without a byte of answer.
    EXPECT_TRUE(waiting[0].readAll().isEmpty());
}

TEST_F(Server, RepeatedWrongTokensHoldTheAddressBack)
{
    // These wrong tries still get the plain 403; the hold they cause shows at the next try.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(exchange(port, get("/?t=0123456789abcdef0123456789abcdee")).status, 403);
    // The right token is refused as well. Were it let through during the hold, the difference in
    // the answer would tell a guesser that the token was found.
    const Answer held = exchange(port, get("/?t=" + kToken));
    EXPECT_EQ(held.status, 429) << "held back: not even compared";
    EXPECT_EQ(held.field("Retry-After"), "1");
    EXPECT_TRUE(held.body.contains("少し待ってから"));
    EXPECT_EQ(exchange(port, get("/", cookie())).status, 200) << "a paired browser is never held back";
    // Passes the one second that Retry-After named, after which the same token pairs again.
    now += 1000;
    EXPECT_EQ(exchange(port, get("/?t=" + kToken)).status, 303);
}

TEST_F(Server, LiveOpensOnlyForThePairedPageOfThisServer)
{
    // Three ways to lack a pairing: no cookie, a wrong value, and the token itself in the cookie's
    // place.
    Browser noCookie(port, {});
    EXPECT_FALSE(noCookie.opens());
    Browser wrongCookie(port, "orvanel-" + QByteArray::number(port) + "=0123456789abcdef0123456789abcdee");
    EXPECT_FALSE(wrongCookie.opens());
    Browser tokenAsCookie(port, "orvanel-" + QByteArray::number(port) + '=' + kToken);
    EXPECT_FALSE(tokenAsCookie.opens());
    // The cookie is right here and the origin alone is wrong. Browsers let a page of any site open
    // a WebSocket, so the server has to judge the origin itself.
    Browser otherSite(port, paired, QStringLiteral("http://evil.example"));
    EXPECT_FALSE(otherSite.opens());
    // Refused attempts may not take up a place.
    EXPECT_EQ(server->browserCount(), 0);

    Browser browser(port, paired);
    ASSERT_TRUE(browser.opens());
    EXPECT_EQ(browser.next()[u"type"].toString(), "hello");
    EXPECT_EQ(server->browserCount(), 1);
    browser.socket.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->browserCount() == 0; }, kWaitMs));
}

TEST_F(Server, The17thBrowserIsRefused)
{
    // A pairing holds at most four pages, so sixteen pages need four pairings. They are dealt out
    // in turn by i % 4, page 4 getting the first pairing again.
    const QByteArray pairings[] = { paired, pairBrowser(port), pairBrowser(port), pairBrowser(port) };
    std::vector<std::unique_ptr<Browser>> browsers;
    for (int i = 0; i < 16; ++i) {
        browsers.push_back(std::make_unique<Browser>(port, pairings[i % 4]));
        ASSERT_TRUE(browsers.back()->opens()) << i;
    }
    // Comes with a fifth pairing of its own, so only the limit on all browsers can be what refuses
    // it.
    Browser seventeenth(port, pairBrowser(port));
    EXPECT_FALSE(seventeenth.opens());
    EXPECT_EQ(server->browserCount(), 16);

    browsers.front()->socket.close();
    // The server learns of the close through the event loop, so the place is free only after a
    // wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->browserCount() == 15; }, kWaitMs));
    // The closed page belonged to this pairing, which now holds three and may open a fourth.
    Browser next(port, paired);
    EXPECT_TRUE(next.opens()) << "a place that came free is taken again";
}

TEST_F(Server, AChangeCarriesRelayStateCommentAndTheChecklistCount)
{
    Browser browser(port, paired);
    ASSERT_TRUE(browser.opens());
    // Reads the hello away, so the next message is the one published below.
    browser.next();
    // 37 checked out of 120, with one relay still unchecked. It is published before the changes
    // because their message repeats these counts.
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

    // A page that opens late gets in its hello what was published before it came, both changes and
    // the counts.
    Browser later(port, paired);
    ASSERT_TRUE(later.opens());
    const QJsonObject hello = later.next();
    EXPECT_EQ(hello[u"changes"].toArray().size(), 2);
    EXPECT_EQ(hello[u"checklist"][u"checked"].toInt(), 37);
}

TEST_F(Server, SuspectsReachEveryBrowserAndOneThatConnectsLaterRightAfterItsHello)
{
    Browser browser(port, paired);
    ASSERT_TRUE(browser.opens());
    browser.next();
    const LiveSuspect chattering { QStringLiteral("chattering"), QStringLiteral("0014"), QString(),
        QStringLiteral("0014 が 2 秒間に 6 回変化しました"), 1000 };
    // The list held no suspect before, so this one counts as raised.
    server->publishSuspects({ chattering });
    const QJsonObject suspects = browser.next();
    EXPECT_EQ(suspects[u"type"].toString(), "suspects");
    EXPECT_EQ(suspects[u"suspects"][0][u"reason"].toString(), "0014 が 2 秒間に 6 回変化しました");
    EXPECT_TRUE(suspects[u"raised"].toBool()) << "a new suspect: the page alarms";

    // The same suspect reaches a new page as a second message after the hello, but not as raised.
    Browser later(port, paired);
    ASSERT_TRUE(later.opens());
    EXPECT_EQ(later.next()[u"type"].toString(), "hello");
    const QJsonObject standing = later.next();
    EXPECT_EQ(standing[u"suspects"][0][u"relay"].toString(), "0014");
    EXPECT_FALSE(standing[u"raised"].toBool()) << "one that stood before the page came";

    // Newest first: one raised comes at the head. One dismissed is no alarm, nor are the
    // suspects of another check opened.
    LiveSuspect other = chattering;
    other.relay = QStringLiteral("0015");
    // Each step is compared with the list before it. Adding 0015 to 0014 raises; going back to
    // 0014 alone brings nothing new; nor does the empty list.
    const std::pair<std::vector<LiveSuspect>, bool> steps[] {
        { { other, chattering }, true },
        { { chattering }, false },
        { {}, false },
    };
    for (const auto &[standingNow, raised] : steps) {
        server->publishSuspects(standingNow);
        EXPECT_EQ(browser.next()[u"raised"].toBool(), raised) << standingNow.size();
    }
    // After the empty list this suspect would count as new. The second argument says that another
    // check was opened, and so nothing is raised.
    server->publishSuspects({ chattering }, true);
    EXPECT_FALSE(browser.next()[u"raised"].toBool());
}

// A mark the program took is confirmed to the page that asked, with what the checklist now
// has; other pages hear nothing of it, and a refusal says why and confirms nothing.
TEST_F(Server, AMarkTakenIsConfirmedToThePageThatAskedAlone)
{
    // Plays the program: relay 9 is refused with a text, any other is taken and described by a
    // mark built from the request. An empty first member means that the request was accepted.
    server->acceptRequests([](const BrowserRequest &request, const QString &who) {
        if (request.relay == 9)
            return RequestOutcome { QStringLiteral("0009 はチェックリストにありません") };
        return RequestOutcome { {},
            LiveMark { QStringLiteral("0006"), QStringLiteral("シリンダA 前進"), markName(request.mark),
                request.note, who, QStringLiteral("NG") } };
    });
    Browser browser(port, paired);
    Browser other(port, paired);
    ASSERT_TRUE(browser.opens() && other.opens());
    browser.next();
    other.next();
    // The name is given first because the mark below is to be recorded under it.
    browser.socket.sendTextMessage(QStringLiteral(R"({"type":"name","name":"田中 一郎"})"));
    EXPECT_EQ(browser.next()[u"name"].toString(), "田中 一郎");
    browser.socket.sendTextMessage(
        QStringLiteral(R"({"type":"mark","relay":"0006","mark":"failed","note":"配線逆"})"));
    // Comparing the whole object checks that the result and note the handler set arrive, and that
    // nothing else does.
    EXPECT_EQ(browser.next(),
        (QJsonObject { { "type", "marked" }, { "relay", "0006" }, { "comment", "シリンダA 前進" },
            { "mark", "failed" }, { "note", "配線逆" }, { "who", "田中 一郎" }, { "result", "NG" } }))
        << "recorded under the name itself, as the PC records its own";
    browser.socket.sendTextMessage(QStringLiteral(R"({"type":"mark","relay":"0009","mark":"excluded"})"));
    EXPECT_EQ(browser.next()[u"type"].toString(), "refused");
    // There is no event to wait for when nothing should come, so the loop runs for a moment in
    // which a stray message could arrive.
    QTest::qWait(100);
    EXPECT_EQ(other.messages.size(), other.read) << "the other page was told nothing";
}

// The names the check knows reach a page with its hello and whenever they change.
TEST_F(Server, TheNamesTheCheckKnowsComeWithTheHelloAndWhenTheyChange)
{
    // Published while no page is open; the hello must bring it.
    server->publishNames({ QStringLiteral("田中 一郎") });
    Browser browser(port, paired);
    ASSERT_TRUE(browser.opens());
    EXPECT_EQ(browser.next()[u"names"].toArray(), QJsonArray { "田中 一郎" });
    // Repeats the list unchanged. Had it been sent, next() would return this one name and not the
    // two published after it.
    server->publishNames({ QStringLiteral("田中 一郎") });
    server->publishNames({ QStringLiteral("田中 一郎"), QStringLiteral("山田") });
    const QJsonObject names = browser.next();
    EXPECT_EQ(names[u"type"].toString(), "names") << "the same names again sent nothing";
    EXPECT_EQ(names[u"names"].toArray(), (QJsonArray { "田中 一郎", "山田" }));
}

TEST_F(Server, TheLast50ChangesAreKept)
{
    // Each change has its index as its time, so the times show which ones were kept.
    std::vector<LiveChange> changes;
    for (int i = 0; i < 60; ++i)
        changes.push_back({ i, QString::number(i), LiveChange::Kind::On, {} });
    // Two batches of 30, each below the bound, so the bound has to hold over batches: of 60 the
    // first ten go, leaving the times 10 to 59.
    server->publishChanges(std::span(changes).first(30));
    server->publishChanges(std::span(changes).last(30));
    Browser browser(port, paired);
    ASSERT_TRUE(browser.opens());
    const QJsonArray recent = browser.next()[u"changes"].toArray();
    ASSERT_EQ(recent.size(), 50);
    EXPECT_EQ(recent.first()[u"time"].toInt(), 10);
    EXPECT_EQ(recent.last()[u"time"].toInt(), 59);
}

// A browser on a socket of its own, with a small receive window: it sends the WebSocket
// handshake and then only what a test makes it send, and reads nothing but the answer to
// its handshake.
class RawBrowser {
public:
    // From this machine, or from a host the test plays.
    RawBrowser(quint16 port, const QByteArray &cookie, Hosts *hosts = nullptr, const QHostAddress &host = {})
        : fd_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        // Set before connecting, as the window offered to the server depends on it. With little
        // room on this side, unread bytes soon pile up at the server.
        const int small = 4096;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still 0 at bind(), so the system picks one, and getsockname() writes it back
        // into the address. It has to be known before connecting, so that the server already sees
        // the host the test plays.
        if (hosts != nullptr) {
            socklen_t length = sizeof address;
            ::bind(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address);
            ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length);
            hosts->play(ntohs(address.sin_port), host);
        }
        // The structure now serves as the destination: the host is loopback as before, and only
        // the port changes.
        address.sin_port = htons(port);
        const QByteArray handshake = "GET /live HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
            + "\r\nOrigin: http://127.0.0.1:" + QByteArray::number(port) + "\r\n" + cookieField(cookie)
            + "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
        // The system completes a blocking connect() on a listening port without the server's code
        // running, so connection and handshake are on their way before any event is handled.
        // Counts as connected only if the whole handshake was taken.
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
            && send(handshake) == handshake.size();
    }
    ~RawBrowser() { ::close(fd_); }
    // A copy would close the same descriptor a second time.
    RawBrowser(const RawBrowser &) = delete;
    RawBrowser &operator=(const RawBrowser &) = delete;

    // Reads the server's answer to the handshake, and nothing after it.
    QByteArray handshakeAnswer()
    {
        // Reads byte by byte to stop right at the blank line; a larger read could swallow frames
        // behind it. The calls do not block, because the server needs this thread's event loop to
        // answer. When the wait runs out, the part received so far is returned.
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

    // Sends what the socket takes now; the bytes sent.
    qsizetype send(const QByteArray &bytes)
    {
        // A full buffer gives 0 and a nearly full one may take just a part, without blocking.
        // MSG_NOSIGNAL turns writing to a closed connection into an error, where SIGPIPE would end
        // the test program.
        const ssize_t sent
            = ::send(fd_, bytes.constData(), size_t(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        return sent < 0 ? 0 : sent;
    }

    // Whether the server closed the connection within the wait; what came before is read
    // and dropped.
    bool closedByServer()
    {
        return QTest::qWaitFor(
            [&] {
                char buffer[4096];
                ssize_t got = 0;
                while ((got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) { }
                // 0 is an orderly close. An error other than "nothing to read now", such as a
                // reset, means that the connection is gone as well.
                return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            },
            kWaitMs);
    }

private:
    int fd_;
    // Stays false if the connection or the handshake failed; handshakeAnswer() then returns an
    // empty answer.
    bool connected_ = false;
};

// Limits under which a browser that reads nothing is soon found out.
ServeLimits smallQueues(qint64 maxQueuedBytes)
{
    ServeLimits limits;
    limits.maxQueuedBytes = maxQueuedBytes;
    // A small send buffer, like RawBrowser's small receive buffer, leaves little room outside the
    // server's own queue, so its bound is reached after few messages.
    limits.sendBufferBytes = 8 * 1024;
    return limits;
}

TEST_F(Server, ABrowserThatNeverReadsIsDroppedWithItsQueueBounded)
{
    const ServeLimits limits = smallQueues(64 * 1024);
    start(limits);
    RawBrowser silent(port, paired);
    ASSERT_TRUE(silent.handshakeAnswer().startsWith("HTTP/1.1 101"));
    Browser reading(port, paired);
    ASSERT_TRUE(reading.opens());
    // Both must be counted before the loop, which runs only while there are two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->browserCount() == 2; }, kWaitMs));

    // The comment makes each message some 300 bytes longer, at three bytes of UTF-8 a character,
    // which fills the queue faster.
    const LiveChange change { 0, QStringLiteral("0003"), LiveChange::Kind::On, QString(100, u'長') };
    qint64 largest = 0;
    // Ends when a browser is dropped, or after 2000 messages if none is, so a failure cannot loop
    // forever.
    for (int i = 0; i < 2000 && server->browserCount() == 2; ++i) {
        server->publishChanges({ &change, 1 });
        // Lets the sockets work between two messages, so that the reading browser can keep up and
        // only the silent one falls behind.
        QTest::qWait(0);
        // Sampled after each message, because the bound must hold on the way and not just at the
        // end.
        largest = std::max(largest, server->largestQueue());
    }
    EXPECT_EQ(server->browserCount(), 1) << "the silent browser is dropped";
    EXPECT_LE(largest, limits.maxQueuedBytes);
    server->publishBeat();
    EXPECT_TRUE(QTest::qWaitFor([&] { return reading.messages.last().contains(u"beat"); }, kWaitMs))
        << "the other goes on";
}

TEST_F(Server, APingFloodThatIsNeverReadKeepsTheQueueWithinItsBound)
{
    const ServeLimits limits = smallQueues(256 * 1024);
    start(limits);
    RawBrowser flooding(port, paired);
    ASSERT_TRUE(flooding.handshakeAnswer().startsWith("HTTP/1.1 101"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->browserCount() == 1; }, kWaitMs));

    // Masked pings of 125 bytes (a zero mask leaves them as they are), each answered by a pong.
    const QByteArray ping = QByteArray("\x89\xFD\0\0\0\0", 6) + QByteArray(125, 'p');
    // One ping is 131 bytes: a byte for the final ping frame, 0xFD for the mask bit plus the
    // length 125, four bytes of mask and 125 of payload, the most a control frame may carry. 64 of
    // them make 8384 bytes.
    const QByteArray pings = ping.repeated(64);
    qint64 largest = 0;
    for (int i = 0; i < 20'000 && server->browserCount() == 1; ++i) {
        flooding.send(pings);
        // Handles what is pending without pausing, so the flood goes on at full speed.
        QCoreApplication::processEvents();
        largest = std::max(largest, server->largestQueue());
    }
    EXPECT_EQ(server->browserCount(), 0) << "the flooding browser is dropped";
    EXPECT_LE(largest, limits.maxQueuedBytes);
}

TEST_F(Server, OfTwentyBrowsersArrivingTogetherThe17thOnIsRefusedBeforeItsHandshake)
{
    ServeLimits limits;
    // Raises the limits per address and per pairing, so that the limit on all browsers is the one
    // that decides.
    limits.gate.maxWaitingPerAddress = limits.gate.maxWaiting; // all come from this machine
    limits.maxPagesPerPairing = limits.maxBrowsers;
    start(limits);
    // All twenty handshakes are sent before the server sees the first. It must count those it is
    // still opening, not merely the pages already open.
    std::vector<std::unique_ptr<RawBrowser>> browsers;
    for (int i = 0; i < 20; ++i)
        browsers.push_back(std::make_unique<RawBrowser>(port, paired)); // no event handled between
    int opened = 0;
    int refused = 0;
    for (const auto &browser : browsers) {
        const QByteArray answer = browser->handshakeAnswer();
        opened += answer.startsWith("HTTP/1.1 101") ? 1 : 0;
        // The refusal is a plain HTTP answer in place of the handshake's, not a WebSocket that
        // opens and closes again.
        refused += answer.startsWith("HTTP/1.1 503") ? 1 : 0;
    }
    EXPECT_EQ(opened, 16);
    EXPECT_EQ(refused, 4);
    EXPECT_EQ(server->browserCount(), 16);
}

// Every message Qt writes to standard error goes through the handler: this one counts them.
class StandardErrorWatch {
public:
    // Takes the place of the handler in force, which the destructor puts back. Watches must
    // therefore end in the reverse order of their start, and messages recorded meanwhile are not
    // printed.
    StandardErrorWatch() { previous_ = qInstallMessageHandler(&record); }
    ~StandardErrorWatch() { qInstallMessageHandler(previous_); }
    StandardErrorWatch(const StandardErrorWatch &) = delete;
    StandardErrorWatch &operator=(const StandardErrorWatch &) = delete;

    static QStringList &messages()
    {
        // One list for all watches, as Qt calls the handler as a plain function without an object.
        // What an earlier test recorded stays in it, so a test clears it first.
        static QStringList recorded;
        return recorded;
    }

private:
    static void record(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        messages() << message;
    }

    QtMessageHandler previous_;
};

TEST_F(Server, AnUpgradeAnywhereButLiveGetsOneAnswerAndNothingOnStandardError)
{
    // A complete and valid WebSocket upgrade, so the target is what is wrong with it.
    const QByteArray upgrade = "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    // Neither a pairing nor the right token changes the answer, and an upgrade to HTTP/2 is
    // refused like one to WebSocket.
    const QByteArray requests[] = {
        get("/", upgrade),
        get("/", upgrade + cookie()),
        get("/live.js", upgrade + cookie()),
        get("/?t=" + kToken, upgrade),
        get("/",
            "Upgrade: h2c\r\nConnection: Upgrade, HTTP2-Settings\r\nHTTP2-Settings: "
            "AAMAAABkAARAAAAAAAIAAAAA\r\n"),
    };
    // Started before the requests, so that a warning Qt prints while handling one of them is
    // caught.
    StandardErrorWatch watch;
    StandardErrorWatch::messages().clear();
    for (const QByteArray &request : requests) {
        const Answer answer = exchange(port, request);
        EXPECT_EQ(answer.status, 400) << request.toStdString();
        EXPECT_TRUE(answer.body.isEmpty()) << "one answer a connection: " << request.toStdString();
    }
    EXPECT_TRUE(StandardErrorWatch::messages().isEmpty())
        << StandardErrorWatch::messages().join(u'\n').toStdString();
}

// Opens connections from this machine that send half a request head and then nothing.
std::vector<std::unique_ptr<QTcpSocket>> halfHeads(quint16 port, int count)
{
    // Returns without waiting: the sockets connect and send their bytes while the caller waits.
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < count; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        sockets.back()->connectToHost(QHostAddress::LocalHost, port);
        sockets.back()->write("GET / HT");
    }
    return sockets;
}

int stillOpen(const std::vector<std::unique_ptr<QTcpSocket>> &sockets)
{
    // Judged from the client's side. A socket still connecting is not counted, nor one whose close
    // has arrived.
    return int(std::count_if(sockets.begin(), sockets.end(),
        [](const auto &socket) { return socket->state() == QAbstractSocket::ConnectedState; }));
}

TEST_F(Server, OneAddressCannotHoldEveryPlaceForUnfinishedRequests)
{
    const GateLimits gate;
    // Tries to take all places from one address. Only its share may remain, so the server closes
    // the rest.
    std::vector<std::unique_ptr<QTcpSocket>> held = halfHeads(port, gate.maxWaiting);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stillOpen(held) == gate.maxWaitingPerAddress; }, kWaitMs));
    // Reopening each connection that was closed gains nothing.
    std::vector<std::unique_ptr<QTcpSocket>> reopened = halfHeads(port, gate.maxWaiting);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stillOpen(reopened) == 0; }, kWaitMs));
    EXPECT_EQ(stillOpen(held), gate.maxWaitingPerAddress);
}

// An address of this machine on a network, which the server sees as another host than loopback.
QHostAddress networkAddressOfThisMachine()
{
    // The first IPv4 address that is not loopback, or a null address when there is none, in which
    // case the test using it is skipped.
    for (const QHostAddress &address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address;
    return {};
}

TEST_F(Server, APhoneGetsInWhileAnotherAddressHoldsItsShareOfUnfinishedRequests)
{
    const QHostAddress phoneAddress = networkAddressOfThisMachine();
    if (phoneAddress.isNull())
        GTEST_SKIP() << "this machine has no address but loopback";
    // Replaces the fixture's server, which listens on loopback only. Port and cookie are renewed
    // with it, since the old cookie is unknown to this one.
    server = std::make_unique<LiveServer>(Pairing(kToken));
    server->listen(QHostAddress::AnyIPv4, 0);
    port = server->serverPort();
    paired = pairBrowser(port);
    // Twice as many as there are places, to show that asking for more does not widen the share.
    std::vector<std::unique_ptr<QTcpSocket>> held = halfHeads(port, 2 * GateLimits {}.maxWaiting);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return stillOpen(held) == GateLimits {}.maxWaitingPerAddress; }, kWaitMs));

    QTcpSocket phone;
    // A connection to the machine's own network address also comes from that address, so the
    // server counts it apart from the loopback sockets.
    phone.connectToHost(phoneAddress, port);
    phone.write(get("/", cookie()));
    // "HTTP/1.1 200" is 12 bytes long, so the status line can be judged once more than that has
    // come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return phone.bytesAvailable() > 12; }, kWaitMs));
    EXPECT_TRUE(phone.readAll().startsWith("HTTP/1.1 200"));
}

TEST_F(Server, WrongTokensFromEveryLoopbackAddressCountAsOneHost)
{
    // One try more than is free, spread over as many addresses. Counted apart, each address would
    // have a single wrong try and none would be held.
    for (int i = 0; i < ThrottleLimits {}.freeTries + 1; ++i) {
        QTcpSocket guesser;
        // Sets the address the connection comes from; the destination stays the same.
        ASSERT_TRUE(guesser.bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(10 + i))));
        guesser.connectToHost(QHostAddress::LocalHost, port);
        guesser.write(get("/?t=0123456789abcdef0123456789abcdee"));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return guesser.state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
    }
    EXPECT_EQ(exchange(port, get("/?t=" + kToken)).status, 429) << "127.0.0.1 is held back with them";
}

// A page's requests go to the program's one handler with who the phone is; beyond 20 in a
// second they are refused before they are read, so a page that floods costs no more.
TEST_F(Server, APagesRequestsReachTheHandlerWithItsNameAndAFloodIsRefused)
{
    // Notes who asked and what, so the order, the name and the count can be checked afterwards.
    std::vector<QString> taken;
    server->acceptRequests([&](const BrowserRequest &request, const QString &who) {
        taken.push_back(who + (request.kind == BrowserRequest::Kind::Next ? " next" : " other"));
        return RequestOutcome();
    });
    Browser browser(port, paired);
    ASSERT_TRUE(browser.opens());
    // The phone has not given its name yet, and the hello says so with an empty one.
    EXPECT_EQ(browser.next()[u"name"].toString(), "");
    browser.socket.sendTextMessage(QStringLiteral(R"({"type":"name","name":"山田"})"));
    // Waiting for this confirmation makes sure the name is set before the next request goes out.
    EXPECT_EQ(browser.next()[u"type"].toString(), "phone");
    browser.socket.sendTextMessage(QStringLiteral(R"({"type":"next"})"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !taken.empty(); }, kWaitMs));
    EXPECT_EQ(taken, (std::vector<QString> { "山田 next" }));

    // Of 45 in one second, 20 are taken.
    now += 1000;
    // The clock was moved one second on, so the earlier messages do not count against this flood.
    // It then stands still, which keeps all 45 in one second however long they take.
    for (int i = 0; i < 45; ++i)
        browser.socket.sendTextMessage(QStringLiteral(R"({"type":"next"})"));
    // A "next" that is taken sends nothing back here, so what is unread are the refusals.
    const auto refused = [&] { return browser.messages.size() - browser.read; };
    // Taking off the request from before the flood, taken and refused must add up to 45: 20 and
    // 25. Waiting for the sum makes sure that no answer is outstanding when they are counted
    // apart.
    EXPECT_TRUE(QTest::qWaitFor([&] { return qsizetype(taken.size()) - 1 + refused() == 45; }, kWaitMs));
    EXPECT_EQ(refused(), 25);
    for (qsizetype at = browser.read; at < browser.messages.size(); ++at)
        EXPECT_EQ(json(browser.messages[at])[u"reason"].toString(), "操作が速すぎます。少し待ってからどうぞ");
}

// An output request needs the phone's name and stays within its own bound of writes a
// second (keep-alives and releases are not writes); the page it came from is named, and
// the page's going is told so that what it held returns at once.
TEST_F(Server, OutputRequestsNeedANameStayWithinTheirBoundAndThePageGoingIsTold)
{
    // Holds the name with the action as a number, and the page the request came from.
    std::vector<std::pair<QString, quint64>> taken;
    server->acceptOutputRequests([&](const BrowserRequest &request, const QString &who, quint64 page) {
        taken.emplace_back(who + u' ' + QString::number(int(request.output)), page);
        // An empty text accepts the request; any other is sent to the page as the reason.
        return request.relay == 1 ? QStringLiteral("0001 は I/O リストの出力ではありません") : QString();
    });
    // Published before the page opens, so it must come as a message right after the hello.
    server->publishOutputs({ true, QStringLiteral("検査員"), {}, { QStringLiteral("0500") } });
    QSignalSpy gone(server.get(), &LiveServer::pageGone);
    Browser browser(port, paired);
    ASSERT_TRUE(browser.opens());
    EXPECT_EQ(browser.next()[u"type"].toString(), "hello");
    const QJsonObject outputs = browser.next();
    EXPECT_EQ(outputs[u"type"].toString(), "outputs");
    EXPECT_TRUE(outputs[u"enabled"].toBool());
    EXPECT_EQ(outputs[u"outputs"].toArray().first().toString(), "0500");

    // Sends a request and returns the reason in the next message. It suits refusals only: an
    // accepted request sends nothing, and the call would wait until its time ran out.
    const auto send = [&](const char *action, const char *relay = "0500") {
        browser.socket.sendTextMessage(
            QStringLiteral(R"({"type":"output","relay":"%1","action":"%2"})").arg(relay, action));
        return browser.next()[u"reason"].toString();
    };
    // Refused before the handler is asked, which the count of four below confirms.
    EXPECT_EQ(send("hold"), "先にこの端末の名前を入れてください");
    browser.socket.sendTextMessage(QStringLiteral(R"({"type":"name","name":"山田"})"));
    EXPECT_EQ(browser.next()[u"type"].toString(), "phone");
    EXPECT_EQ(send("hold", "0001"), "0001 は I/O リストの出力ではありません");
    // Sent directly because no answer is expected. Neither this nor the release counts as a write.
    browser.socket.sendTextMessage(QStringLiteral(R"({"type":"output","relay":"0500","action":"keep"})"));
    browser.socket.sendTextMessage(QStringLiteral(R"({"type":"output","relay":"0500","action":"release"})"));
    browser.socket.sendTextMessage(QStringLiteral(R"({"type":"output","relay":"0500","action":"pulse"})"));
    // The hold on relay 1 was the first write, although the handler refused it, and the pulse
    // before was the second. The clock has not moved, so this one is the third within the second.
    EXPECT_EQ(send("pulse"), "出力を入れられるのは 1 秒に 2 回までです");
    // Hold, keep, release and one pulse. The hold without a name and the last pulse did not get
    // through.
    ASSERT_EQ(taken.size(), 4U);
    EXPECT_EQ(taken[0].first, "山田 0");
    EXPECT_EQ(taken[1].first, "山田 1");
    EXPECT_EQ(taken[2].first, "山田 2");
    EXPECT_EQ(taken[3].first, "山田 3");

    server->publishOutput({ QStringLiteral("0500"), true, QStringLiteral("山田"), {} });
    const QJsonObject output = browser.next();
    EXPECT_EQ(output[u"type"].toString(), "output");
    EXPECT_EQ(output[u"state"].toString(), "ON");

    // The handler is given a number for the page, and pageGone must report the same one, so that
    // the program can tell whose outputs to let go.
    const quint64 page = taken.front().second;
    browser.socket.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gone.isEmpty(); }, kWaitMs));
    EXPECT_EQ(gone.front().front().toULongLong(), page);
}

// A text frame as a client sends it, masked (RFC 6455) unless told otherwise.
QByteArray clientFrame(const QByteArray &text, bool masked = true, quint8 opcode = 0x1)
{
    QByteArray frame;
    frame += char(0x80 | opcode);
    // The length shares its byte with the mask bit, so it must stay at 125 or below: 126 and 127
    // announce a longer form that is not built here.
    frame += char((masked ? 0x80 : 0) | text.size());
    const QByteArray mask = "\x11\x22\x33\x44";
    if (!masked)
        return frame + text;
    frame += mask;
    // The four bytes of the mask repeat over the text; the receiver applies the same XOR to get it
    // back.
    for (qsizetype i = 0; i < text.size(); ++i)
        frame += char(text[i] ^ mask[i % 4]);
    return frame;
}

// A host for Hosts to play; the connections themselves still come from loopback.
const QHostAddress kPhone(QStringLiteral("192.168.1.20"));

// A page of another site that loads the pairing address as an image sends no cookie, and
// an old browser's wrong tokens count against the address it shares with the phone;
// guessers on many hosts turn the limit over all addresses on. A phone paired in an earlier
// run, which never showed the token in this one, still gets its page and its WebSocket.
TEST_F(Server, WrongTokensFromAnywhereNeverKeepAPairedPhoneOut)
{
    const QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("pairings.json"));
    ASSERT_FALSE(server->pairings().keepIn(file));
    // Paired with the first server. The second knows this phone from the file alone.
    const QByteArray phone = pairBrowser(port);
    ThrottleLimits throttle;
    // The limit over all addresses, low enough to reach with ten hosts.
    throttle.maxWrongTries = 10;
    start({}, port, throttle);
    ASSERT_FALSE(server->pairings().keepIn(file));
    // Made after the restart, because it attaches to the server that exists at this moment.
    Hosts hosts(*server);

    const QByteArray wrong = get("/?t=0123456789abcdef0123456789abcdee");
    // The Sec-Fetch fields are set by the browser itself and say that another site's page is
    // loading an image.
    const QByteArray asImage = get("/?t=x",
        "Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: no-cors\r\n"
        "Sec-Fetch-Dest: image\r\n");
    for (int i = 0; i < 2 * throttle.freeTries; ++i)
        EXPECT_EQ(hosts.exchange(port, kPhone, asImage).status, 403);
    EXPECT_EQ(hosts.exchange(port, kPhone, get("/?t=" + kToken)).status, 303)
        << "a token loaded by another site's page is no try of the phone's";
    // One more than the free tries, so that the phone's own address is held back.
    for (int i = 0; i <= throttle.freeTries; ++i)
        hosts.exchange(port, kPhone, wrong);
    // One wrong try from each of ten hosts. None of them reaches the limit for its own address,
    // but together they pass the one over all.
    for (int host = 1; host <= throttle.maxWrongTries; ++host)
        hosts.exchange(port, QHostAddress(QStringLiteral("10.0.0.%1").arg(host)), wrong);
    EXPECT_EQ(hosts.exchange(port, kPhone, get("/?t=" + kToken)).status, 429) << "the token is held back";
    EXPECT_EQ(
        hosts.exchange(port, QHostAddress(QStringLiteral("10.9.9.9")), get("/?t=" + kToken)).status, 429)
        << "and so it is for a new host, over all addresses";

    EXPECT_EQ(hosts.exchange(port, kPhone, get("/", cookieField(phone))).status, 200);
    EXPECT_EQ(hosts.exchange(port, kPhone, get("/live.js", cookieField(phone))).status, 200);
    // The WebSocket is asked for from the held address as well, and the cookie alone must open it.
    RawBrowser live(port, phone, &hosts, kPhone);
    EXPECT_TRUE(live.handshakeAnswer().startsWith("HTTP/1.1 101"));
}

// Privacy addresses: one machine takes as many addresses of its /64 as it likes.
TEST_F(Server, FourAddressesOfOne64CannotFillTheUnfinishedRequests)
{
    Hosts hosts(*server);
    const GateLimits gate;
    std::vector<std::unique_ptr<QTcpSocket>> held;
    // Four addresses in one network each ask for a full share. One share in all may stay open,
    // which shows that the server counts the network and not the single address.
    for (int address = 1; address <= 4; ++address)
        for (int i = 0; i < gate.maxWaitingPerAddress; ++i) {
            held.push_back(
                hosts.connect(port, QHostAddress(QStringLiteral("2001:db8:1:2::%1").arg(address))));
            held.back()->write("GET / HT");
        }
    ASSERT_TRUE(QTest::qWaitFor([&] { return stillOpen(held) == gate.maxWaitingPerAddress; }, kWaitMs))
        << stillOpen(held);
    // Several in a row, so that one lucky free place would not be enough to pass.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(
            hosts.exchange(port, QHostAddress(QStringLiteral("2001:db8:9:9::1")), get("/", cookie())).status,
            200)
            << "a phone on another network gets in, " << i;
    EXPECT_EQ(stillOpen(held), gate.maxWaitingPerAddress);
}

// One pairing holds at most 4 pages and shares 20 requests a second among them; the token
// pairs 5 browsers a minute.
TEST_F(Server, OnePairingCannotTakeEveryPlaceNorPassTheRequestBoundWithMorePages)
{
    std::vector<std::unique_ptr<Browser>> pages;
    for (int i = 0; i < 4; ++i) {
        pages.push_back(std::make_unique<Browser>(port, paired));
        ASSERT_TRUE(pages.back()->opens()) << i;
    }
    // The overall limit is far from reached, so this refusal comes from the pairing's own four
    // pages. The next browser shows it, opening at once with another pairing.
    RawBrowser fifth(port, paired);
    EXPECT_TRUE(fifth.handshakeAnswer().startsWith("HTTP/1.1 503"));
    EXPECT_EQ(server->pagesOf(server->pairings().find(paired.sliced(paired.indexOf('=') + 1))->digest), 4);
    Browser otherPhone(port, pairBrowser(port));
    EXPECT_TRUE(otherPhone.opens());

    int taken = 0;
    server->acceptRequests([&](const BrowserRequest &, const QString &) {
        ++taken;
        return RequestOutcome();
    });
    // Forty requests, ten from each page. With a bound per page all would be taken; shared, it
    // lets 20 through.
    for (const auto &page : pages)
        for (int i = 0; i < 10; ++i)
            page->socket.sendTextMessage(QStringLiteral(R"({"type":"next"})"));
    qsizetype refused = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Counted anew at each look. The hello of each page is left out, and a request that
            // was taken sends nothing back.
            refused = 0;
            for (const auto &page : pages)
                refused += page->messages.size() - 1;
            return taken + refused == 40;
        },
        kWaitMs));
    EXPECT_EQ(taken, 20) << "the four pages share the bound";

    // The pairings so far are the fixture's and the other phone's, so these three are the third to
    // the fifth.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(exchange(port, get("/?t=" + kToken)).status, 303) << i;
    const Answer sixth = exchange(port, get("/?t=" + kToken));
    EXPECT_EQ(sixth.status, 429) << "a sixth browser within the minute";
    EXPECT_EQ(sixth.field("Retry-After"), "60");
    // With the minute over, the token pairs again.
    now += 60'000;
    EXPECT_EQ(exchange(port, get("/?t=" + kToken)).status, 303);
}

// The pairing seen longest ago makes room for a new one, and its page closes with it. A
// phone whose page stays open all day is seen at every ping, so it is not that one.
TEST_F(Server, AReplacedPairingLosesItsPageAndAPageThatAnswersIsKept)
{
    ServeLimits limits;
    limits.pingMs = 50;
    // Longer than the hour that passes below. Otherwise the quiet page could be closed for its
    // silence, and the test would not show that it was closed because its pairing was replaced.
    limits.silentDropMs = 1'000'000'000;
    limits.maxPairedBrowsers = 4;
    start(limits);
    Browser allDay(port, paired); // answers every ping
    ASSERT_TRUE(allDay.opens());
    const QByteArray quiet = pairBrowser(port);
    RawBrowser quietPage(port, quiet); // answers none
    ASSERT_TRUE(quietPage.handshakeAnswer().startsWith("HTTP/1.1 101"));
    now += 3'600'000;
    // This pointer is used only until more browsers pair. After that the pairing is looked up
    // anew, as the list has changed.
    const PairedBrowser *phone = server->pairings().find(paired.sliced(paired.indexOf('=') + 1));
    // The ping is sent in real time, and its answer is recorded at the time the test set.
    ASSERT_TRUE(QTest::qWaitFor([&] { return phone->lastSeen == now; }, kWaitMs)) << "seen while connected";

    // Two pairings and three new ones make five, one more than fits. The quiet one was last seen
    // an hour ago and has to go; the one open all day was seen just now.
    for (int i = 0; i < limits.maxPairedBrowsers - 1; ++i)
        pairBrowser(port);
    EXPECT_EQ(server->pairings().browsers().size(), std::size_t(limits.maxPairedBrowsers));
    EXPECT_EQ(server->pairings().find(quiet.sliced(quiet.indexOf('=') + 1)), nullptr);
    EXPECT_TRUE(quietPage.closedByServer()) << "the replaced pairing's page is closed";
    EXPECT_NE(server->pairings().find(paired.sliced(paired.indexOf('=') + 1)), nullptr);
    EXPECT_EQ(allDay.socket.state(), QAbstractSocket::ConnectedState);
}

// Pongs a page sends of its own, without reading the pings they should answer, keep no place.
TEST_F(Server, APageThatSendsPongsWithoutReadingLosesItsPlace)
{
    ServeLimits limits;
    limits.pingMs = 50;
    limits.silentDropMs = 1000;
    start(limits);
    RawBrowser pongs(port, paired);
    ASSERT_TRUE(pongs.handshakeAnswer().startsWith("HTTP/1.1 101"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->browserCount() == 1; }, kWaitMs));
    // Goes past the limit for silence in one step.
    now += 2000;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Opcode 0xA is a pong. Its payload was made up without reading a ping, so it must not
            // count as an answer, however many are sent.
            pongs.send(clientFrame("any", true, 0xA));
            return server->browserCount() == 0;
        },
        kWaitMs));
}

// A name flood from every page a pairing may have: the names beyond a few a minute are
// refused, and while the disk holds a write the server goes on answering.
TEST_F(Server, ANameFloodNeverWaitsForTheDisk)
{
    const QTemporaryDir folder;
    std::promise<void> diskFree;
    // Shared, so that each write can wait on it. The limit of 20 seconds keeps the writer from
    // hanging for good if the test fails before it frees the disk.
    const std::shared_future<void> freed = diskFree.get_future().share();
    // Atomic because the writer may run on another thread than the test that reads it.
    std::atomic<int> writes = 0;
    ASSERT_FALSE(server->pairings().keepIn(
        folder.filePath(QStringLiteral("pairings.json")), [&](const QString &file, const QByteArray &bytes) {
            ++writes;
            freed.wait_for(std::chrono::seconds(20));
            return saveOwnerOnly(file, bytes);
        }));
    // Made after the file was set, so this pairing starts a write that stays blocked.
    paired = pairBrowser(port); // and the disk is busy with it
    int nexts = 0;
    server->acceptRequests([&](const BrowserRequest &, const QString &) {
        ++nexts;
        return RequestOutcome();
    });
    std::vector<std::unique_ptr<Browser>> pages;
    for (int i = 0; i < ServeLimits {}.maxPagesPerPairing; ++i) {
        pages.push_back(std::make_unique<Browser>(port, paired));
        ASSERT_TRUE(pages.back()->opens());
    }
    int sent = 0;
    // Each name is different, so no message can pass as a repetition of the last.
    for (const auto &page : pages)
        for (int i = 0; i < 15; ++i)
            page->socket.sendTextMessage(QStringLiteral(R"({"type":"name","name":"名前%1"})").arg(++sent));
    // A name is answered either with "phone" or with a refusal, so messages received, less the
    // hello of each page, must equal the names sent.
    const auto answered = [&] {
        qsizetype count = 0;
        for (const auto &page : pages)
            count += page->messages.size() - 1;
        return count;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered() == sent; }, kWaitMs));
    int named = 0;
    for (const auto &page : pages)
        for (const QString &message : page->messages)
            named += json(message)[u"type"].toString() == u"phone" ? 1 : 0;
    EXPECT_EQ(named, ServeLimits {}.maxNamesPerMinute);

    // A new second, so that the bound on requests, used up by the names, does not refuse this one.
    now += 1000;
    pages.front()->socket.sendTextMessage(QStringLiteral(R"({"type":"next"})"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return nexts == 1; }, kWaitMs)) << "answered while the disk is busy";
    // The write held back may be the only one begun; the accepted names must not each start their
    // own.
    EXPECT_LE(writes, 1);
    diskFree.set_value();
    server->pairings().waitSaved();
    // Everything that changed in the meantime fits into one further write.
    EXPECT_LE(writes, 2);
}

// RFC 6455: a client masks every frame. QJsonObject keeps the last of two members of one
// name: a request with two is refused, not read as the last one says.
TEST_F(Server, UnmaskedFramesAndRepeatedMembersAreRefused)
{
    int taken = 0;
    server->acceptRequests([&](const BrowserRequest &, const QString &) {
        ++taken;
        return RequestOutcome();
    });
    RawBrowser split(port, paired);
    ASSERT_TRUE(split.handshakeAnswer().startsWith("HTTP/1.1 101"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->browserCount() == 1; }, kWaitMs));
    const QByteArray next = clientFrame(R"({"type":"next"})");
    // Cuts inside the head of the frame: the first byte, then the length with three bytes of the
    // mask, then the rest.
    for (const QByteArray &piece : { next.first(1), next.sliced(1, 4), next.sliced(5) }) {
        split.send(piece);
        // Lets the server read each piece by itself before the next arrives.
        QTest::qWait(20);
    }
    // Two whole frames in one write, which with the one in pieces make three.
    split.send(next + next);
    EXPECT_TRUE(QTest::qWaitFor([&] { return taken == 3; }, kWaitMs)) << "masked frames in any pieces";

    // The same request without a mask, so nothing but the missing mask can be the reason for the
    // close.
    split.send(clientFrame(R"({"type":"next"})", false));
    EXPECT_TRUE(split.closedByServer());
    // Leaves time for the request to reach the handler late, if it were going to.
    QTest::qWait(50);
    EXPECT_EQ(taken, 3) << "the unmasked frame took no effect";

    Browser browser(port, paired);
    ASSERT_TRUE(browser.opens());
    browser.next();
    browser.socket.sendTextMessage(
        QStringLiteral(R"({"type":"next","type":"mark","relay":"1","mark":"excluded"})"));
    const QJsonObject refused = browser.next();
    EXPECT_EQ(refused[u"type"].toString(), "refused");
    EXPECT_EQ(refused[u"reason"].toString(), "メッセージの項目が違います");
    EXPECT_EQ(taken, 3);
}

// The log (--log) says why a WebSocket was refused: another site's page, or no pairing.
TEST_F(Server, ARefusedWebSocketLeavesALogLine)
{
    // Turns the information lines of this category on. The watch then collects them in place of
    // standard error.
    QLoggingCategory::setFilterRules(QStringLiteral("orvanel.serve.info=true"));
    StandardErrorWatch watch;
    StandardErrorWatch::messages().clear();
    Browser otherSite(port, paired, QStringLiteral("http://evil.example"));
    EXPECT_FALSE(otherSite.opens());
    Browser unpaired(port, {});
    EXPECT_FALSE(unpaired.opens());
    // Takes the rule back, so that later tests do not log more than before.
    QLoggingCategory::setFilterRules(QString());
    const QString log = StandardErrorWatch::messages().join(u'\n');
    EXPECT_TRUE(log.contains(u"of another origin: http://evil.example")) << log.toStdString();
    EXPECT_TRUE(log.contains(u"without a pairing")) << log.toStdString();
}

} // namespace
} // namespace orvanel
