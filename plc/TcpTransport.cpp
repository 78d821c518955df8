#include "plc/TcpTransport.h"

#include "core/Logging.h"
#include "plc/HostLinkProtocol.h"
#include "plc/PrintableText.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>
#include <future>
#include <memory>
#include <netdb.h>
#include <thread>

namespace orvanel {

namespace {

// Qt would reserve as much memory as a peer sends; the longest reply is that of a
// consecutive read.
constexpr qint64 kReadBufferBytes
    = static_cast<qint64>(hostlink::maxWordsReplyBytes(hostlink::kMaxReadWords));

// The system's resolver may take far longer than the connect time when no name server
// answers, so a name is looked up on a thread of its own and given up at the deadline
// (nothing then).
std::optional<QList<QHostAddress>> lookUp(const QString &host, const QDeadlineTimer &deadline)
{
    if (QHostAddress literal; literal.setAddress(host))
        return QList<QHostAddress> { literal };
    auto result = std::make_shared<std::promise<QList<QHostAddress>>>();
    std::future<QList<QHostAddress>> found = result->get_future();
    std::thread([result, name = host.toStdString()] {
        addrinfo hints {};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *list = nullptr;
        QList<QHostAddress> addresses;
        if (getaddrinfo(name.c_str(), nullptr, &hints, &list) == 0) {
            for (const addrinfo *entry = list; entry; entry = entry->ai_next)
                addresses << QHostAddress(entry->ai_addr);
            freeaddrinfo(list);
        }
        result->set_value(addresses);
    }).detach();
    if (found.wait_for(std::chrono::milliseconds(deadline.remainingTime())) != std::future_status::ready)
        return std::nullopt;
    return found.get();
}

} // namespace

TcpTransport::TcpTransport(QString host, std::uint16_t port)
    : host_(std::move(host))
    , port_(port)
{
    socket_.setReadBufferSize(kReadBufferBytes);
}

QString TcpTransport::endpoint() const
{
    return QStringLiteral("%1:%2").arg(printable(host_)).arg(port_);
}

std::optional<QString> TcpTransport::open()
{
    socket_.abort();
    const QDeadlineTimer deadline(kConnectTime);
    const QString tooSlow = QStringLiteral("%1 秒以内に接続できません").arg(kConnectTime.count() / 1000);
    const std::optional<QList<QHostAddress>> addresses = lookUp(host_, deadline);
    if (!addresses)
        return tooSlow;
    if (addresses->isEmpty())
        return QStringLiteral("ホスト名が見つかりません");
    for (const QHostAddress &address : *addresses) {
        socket_.abort();
        socket_.connectToHost(address, port_);
        if (socket_.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            qCInfo(lcPlc).noquote() << endpoint() << "connected to" << address.toString();
            socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
            return std::nullopt;
        }
        if (deadline.hasExpired())
            return tooSlow;
    }
    return socket_.error() == QAbstractSocket::ConnectionRefusedError ? QStringLiteral("接続を拒否されました")
                                                                      : socket_.errorString();
}

} // namespace orvanel
