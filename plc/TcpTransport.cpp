#include "plc/TcpTransport.h"

#include "core/Logging.h"
#include "plc/HostLinkProtocol.h"
#include "plc/PrintableText.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <future>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace orvanel {

namespace {

// Qt would reserve as much memory as a peer sends; the longest reply is that of a
// consecutive read.
constexpr qint64 kReadBufferBytes
    = static_cast<qint64>(hostlink::maxWordsReplyBytes(hostlink::kMaxReadWords));

// The system's resolver may take far longer than the connect time when no name server
// answers, so a name is looked up on a thread of its own and given up at the deadline
// (nothing then).
std::optional<QList<QHostAddress>> lookUp(
    const QString &host, const QDeadlineTimer &deadline, const Interruption &interrupted)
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
    const auto ready
        = [&](int ms) { return found.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready; };
    if (!waitInSlices(ready, deadline, interrupted))
        return std::nullopt;
    return found.get();
}

// The outcome of a connect: the connected socket's descriptor, or why there is none.
struct Connected {
    int fd = -1;
    int error = 0; // errno; 0 when the time ran out
};

// Qt's blocking connect gives up when its time runs out, and its socket shows no descriptor
// while it connects, so it cannot be waited for in slices: the connect is made on a
// socket of our own, watched in slices until it has ended either way, and handed to Qt
// once it stands.
Connected connectTo(const QHostAddress &address, quint16 port, const QDeadlineTimer &deadline,
    const Interruption &interrupted)
{
    sockaddr_storage storage {};
    socklen_t length = sizeof(sockaddr_in);
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *ipv6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        ipv6->sin6_family = AF_INET6;
        ipv6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&ipv6->sin6_addr, bytes.c, sizeof bytes.c);
        length = sizeof(sockaddr_in6);
    } else {
        auto *ipv4 = reinterpret_cast<sockaddr_in *>(&storage);
        ipv4->sin_family = AF_INET;
        ipv4->sin_port = htons(port);
        ipv4->sin_addr.s_addr = htonl(address.toIPv4Address());
    }
    const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return { -1, errno };
    const auto fail = [fd](int error) {
        ::close(fd);
        return Connected { -1, error };
    };
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&storage), length) != 0 && errno != EINPROGRESS)
        return fail(errno);
    const auto writable = [fd](int ms) {
        pollfd watched { fd, POLLOUT, 0 };
        return ::poll(&watched, 1, ms) > 0;
    };
    try {
        if (!waitInSlices(writable, deadline, interrupted))
            return fail(0);
    } catch (...) {
        ::close(fd);
        throw;
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return fail(errno);
    return error == 0 ? Connected { fd, 0 } : fail(error);
}

} // namespace

TcpTransport::TcpTransport(QString host, std::uint16_t port)
    : host_(std::move(host))
    , port_(port)
{
}

QString TcpTransport::endpoint() const
{
    return QStringLiteral("%1:%2").arg(printable(host_)).arg(port_);
}

std::optional<QString> TcpTransport::open(const Interruption &interrupted)
{
    close();
    const QDeadlineTimer deadline(kConnectTime);
    const QString tooSlow = QStringLiteral("%1 秒以内に接続できません").arg(kConnectTime.count() / 1000);
    const std::optional<QList<QHostAddress>> addresses = lookUp(host_, deadline, interrupted);
    if (!addresses)
        return tooSlow;
    if (addresses->isEmpty())
        return QStringLiteral("ホスト名が見つかりません");
    int error = 0;
    for (const QHostAddress &address : *addresses) {
        const Connected connected = connectTo(address, port_, deadline, interrupted);
        if (connected.fd >= 0) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->setReadBufferSize(kReadBufferBytes);
            if (!socket->setSocketDescriptor(connected.fd)) {
                ::close(connected.fd);
                return socket->errorString();
            }
            qCInfo(lcPlc).noquote() << endpoint() << "connected to" << address.toString();
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            socket_ = std::move(socket);
            return std::nullopt;
        }
        if (deadline.hasExpired())
            return tooSlow;
        error = connected.error;
    }
    return error == ECONNREFUSED ? QStringLiteral("接続を拒否されました") : qt_error_string(error);
}

} // namespace orvanel
