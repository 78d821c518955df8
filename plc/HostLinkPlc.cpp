#include "plc/HostLinkPlc.h"

#include "core/Errors.h"
#include "core/Logging.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>
#include <future>
#include <memory>
#include <netdb.h>
#include <thread>

namespace orvanel {

using namespace hostlink;

namespace {

// Qt would reserve as much memory as a peer sends; a reply is a few bytes.
constexpr qint64 kReadBufferBytes = 4 * kMaxReplyBytes;
constexpr int kShownCharacters = 32;

int remainingMs(const QDeadlineTimer &deadline)
{
    return static_cast<int>(deadline.remainingTime());
}

// A text from outside made fit for a message box: control characters spelled out, the
// length bounded.
QString printable(std::string_view bytes)
{
    const QString shown = QString::fromStdString(spelledOut(bytes));
    return shown.size() > kShownCharacters ? shown.left(kShownCharacters) + QStringLiteral("…") : shown;
}

QString printable(const QString &text)
{
    return printable(text.toStdString());
}

// A request as the messages name it: without its CR.
QString requestText(const std::string &request)
{
    return printable(std::string_view(request).substr(0, request.size() - 1));
}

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

QString refusal(ReplyStatus status)
{
    switch (status) {
    case ReplyStatus::DeviceOutOfRange:
        return QStringLiteral("E0 デバイス番号が範囲外です");
    case ReplyStatus::NotUnderstood:
        return QStringLiteral("E1 コマンドを理解できません");
    case ReplyStatus::WriteProtected:
        return QStringLiteral("E4 書き込み禁止です");
    case ReplyStatus::Value:
    case ReplyStatus::Malformed:
        break;
    }
    return {};
}

std::string relayOnWire(const QString &strNo)
{
    std::string text = strNo.toStdString();
    if (!isRelayNumberText(text))
        throw PlcError(QStringLiteral("リレー番号 \"%1\" は PLC に送れません: %2 桁までの数字だけが使えます")
                           .arg(printable(strNo))
                           .arg(kMaxRelayDigits));
    return text;
}

QString unsupportedDevice(int device)
{
    return QStringLiteral("デバイス種別 %1 には対応していません").arg(device);
}

} // namespace

HostLinkPlc::HostLinkPlc(QString host, std::uint16_t port)
    : host_(std::move(host))
    , port_(port)
{
    socket_.setReadBufferSize(kReadBufferBytes);
}

void HostLinkPlc::Connect()
{
    linked_ = false;
    socket_.abort();
    open();
    try {
        exchange(modelQuery(), ReplyForm::ModelCode);
    } catch (...) {
        socket_.abort(); // a PLC that did not answer as one is not kept connected
        throw;
    }
    linked_ = true;
}

void HostLinkPlc::Disconnect()
{
    linked_ = false;
    socket_.abort();
}

std::int32_t HostLinkPlc::ReadDevice(int device, const QString &strNo)
{
    const std::string relay = relayOnWire(strNo);
    if (device == RelayDevice)
        return call(readBitRequest(relay), ReplyForm::Bit);
    if (device == ChannelWordDevice)
        return call(readWordRequest(relay), ReplyForm::Word);
    throw PlcError(unsupportedDevice(device));
}

void HostLinkPlc::WriteDevice(int device, const QString &strNo, std::int32_t lValue)
{
    const std::string relay = relayOnWire(strNo);
    if (device != RelayDevice)
        throw PlcError(unsupportedDevice(device));
    if (lValue != 0 && lValue != 1)
        throw PlcError(
            QStringLiteral("リレー %1 に %2 は書き込めません: 0 か 1 だけが使えます").arg(strNo).arg(lValue));
    call(writeBitRequest(relay, lValue == 1), ReplyForm::Ok);
}

std::int32_t HostLinkPlc::call(const std::string &request, ReplyForm form)
{
    if (!linked_)
        throw PlcError(QStringLiteral("PLC と接続されていません"));
    return exchange(request, form);
}

// One request and the value of its reply. A reply that refuses the request or is not of
// the expected form fails the call but leaves the link up: the line itself was whole.
std::int32_t HostLinkPlc::exchange(const std::string &request, ReplyForm form)
{
    qCInfo(lcPlc).noquote() << endpoint() << "<-" << requestText(request);
    const std::string bytes = transact(request);
    qCInfo(lcPlc).noquote() << endpoint() << "->" << printable(bytes);
    const Reply reply = parseReply(bytes, form);
    if (reply.status == ReplyStatus::Value)
        return reply.value;
    if (reply.status == ReplyStatus::Malformed)
        throw PlcError(QStringLiteral("PLC %1 の \"%2\" への応答 \"%3\" は不正です")
                           .arg(endpoint(), requestText(request), printable(bytes)));
    throw PlcError(QStringLiteral("PLC %1 が \"%2\" を拒否しました: %3")
                       .arg(endpoint(), requestText(request), refusal(reply.status)));
}

// A connection found closed, before the request or before its reply, is opened again
// once: the PLC closes connections that stay idle (while a message box is open, say).
std::string HostLinkPlc::transact(const std::string &request)
{
    bool reopened = false;
    for (;;) {
        if (socket_.state() != QAbstractSocket::ConnectedState) {
            if (reopened)
                loseLink(QStringLiteral("との接続が切れました"), request);
            qCInfo(lcPlc).noquote() << endpoint() << "connection found closed; reconnecting";
            open();
            reopened = true;
        }
        if (std::optional<std::string> reply = sendAndReceive(request))
            return *reply;
    }
}

// The reply bytes up to the first CR LF, or nothing when the connection closed first.
std::optional<std::string> HostLinkPlc::sendAndReceive(const std::string &request)
{
    socket_.skip(socket_.bytesAvailable()); // bytes nobody asked for would be taken for this reply
    socket_.write(request.data(), static_cast<qint64>(request.size()));
    socket_.flush();
    const QDeadlineTimer deadline(kReplyTime);
    std::string received;
    for (;;) {
        const QByteArray bytes = socket_.readAll();
        received.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        if (holdsLineEnd(received))
            return received;
        if (received.size() > kMaxReplyBytes)
            loseLink(QStringLiteral("の応答が %1 バイトを超えても終わりません").arg(kMaxReplyBytes), request);
        if (socket_.state() != QAbstractSocket::ConnectedState) {
            socket_.abort();
            return std::nullopt;
        }
        if (deadline.hasExpired())
            loseLink(
                QStringLiteral("から %1 秒以内に応答がありません").arg(kReplyTime.count() / 1000), request);
        socket_.waitForReadyRead(remainingMs(deadline));
    }
}

void HostLinkPlc::open()
{
    const QDeadlineTimer deadline(kConnectTime);
    const QString tooSlow = QStringLiteral("%1 秒以内に接続できません").arg(kConnectTime.count() / 1000);
    const std::optional<QList<QHostAddress>> addresses = lookUp(host_, deadline);
    if (!addresses)
        failToOpen(tooSlow);
    if (addresses->isEmpty())
        failToOpen(QStringLiteral("ホスト名が見つかりません"));
    for (const QHostAddress &address : *addresses) {
        socket_.abort();
        socket_.connectToHost(address, port_);
        if (socket_.waitForConnected(remainingMs(deadline))) {
            qCInfo(lcPlc).noquote() << endpoint() << "connected to" << address.toString();
            socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
            return;
        }
        if (deadline.hasExpired())
            failToOpen(tooSlow);
    }
    failToOpen(socket_.error() == QAbstractSocket::ConnectionRefusedError
            ? QStringLiteral("接続を拒否されました")
            : socket_.errorString());
}

void HostLinkPlc::failToOpen(const QString &reason)
{
    qCInfo(lcPlc).noquote() << endpoint() << "cannot connect:" << reason;
    linked_ = false;
    socket_.abort();
    throw PlcError(QStringLiteral("PLC %1 に接続できません: %2").arg(endpoint(), reason));
}

void HostLinkPlc::loseLink(const QString &reason, const std::string &request)
{
    qCInfo(lcPlc).noquote() << endpoint() << "link lost:" << reason << requestText(request);
    linked_ = false;
    socket_.abort();
    throw PlcError(QStringLiteral("PLC %1 %2 (%3)").arg(endpoint(), reason, requestText(request)));
}

QString HostLinkPlc::endpoint() const
{
    return QStringLiteral("%1:%2").arg(printable(host_)).arg(port_);
}

} // namespace orvanel
