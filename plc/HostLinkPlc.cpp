#include "plc/HostLinkPlc.h"

#include "core/Errors.h"
#include "core/Logging.h"
#include "plc/ModelList.h"
#include "plc/PrintableText.h"
#include "plc/SerialTransport.h"
#include "plc/TcpTransport.h"

#include <QDeadlineTimer>
#include <QIODevice>
#include <algorithm>

namespace orvanel {

using namespace hostlink;

namespace {

// How much of the discarded bytes the log shows.
constexpr std::size_t kLoggedStrayBytes = 64;

int remainingMs(const QDeadlineTimer &deadline)
{
    return static_cast<int>(deadline.remainingTime());
}

// A request as the messages name it: without its CR.
QString requestText(const std::string &request)
{
    return printable(std::string_view(request).substr(0, request.size() - 1));
}

QString errorReplyText(ErrorReply error)
{
    switch (error) {
    case ErrorReply::DeviceNumber:
        return QStringLiteral("E0 デバイス番号が範囲外です");
    case ErrorReply::Command:
        return QStringLiteral("E1 コマンドを理解できません");
    case ErrorReply::ProgramNotRegistered:
        return QStringLiteral("E2 PLC にプログラムが登録されていません");
    case ErrorReply::WriteProtected:
        return QStringLiteral("E4 書き込み禁止です");
    case ErrorReply::UnitError:
        return QStringLiteral("E5 ユニットエラーです: PLC のエラーを確かめてください");
    case ErrorReply::NoComment:
        return QStringLiteral("E6 コメントが登録されていません");
    }
    return QStringLiteral("E%1 は未知のエラーコードです").arg(static_cast<int>(error));
}

QString unsupportedDevice(DeviceKind kind)
{
    return QStringLiteral("デバイス種別 %1 には対応していません").arg(int(kind));
}

// What is wrong with a consecutive read's reply, when the words tell.
QString wordsProblem(const WordsReply &reply, std::size_t asked)
{
    if (reply.badWord)
        return QStringLiteral("\"%1\" は 16 進数 4 桁のワードではありません").arg(printable(*reply.badWord));
    if (reply.wordCount != 0 && reply.wordCount != asked)
        return QStringLiteral("%1 ワードを求めて %2 ワードが返りました").arg(asked).arg(reply.wordCount);
    return {};
}

// The bytes of "RDS R00000.H 10" and its CR, and of the reply's line end beyond its words.
constexpr int kReadWordsRequestBytes = 16;
constexpr int kReadWordsReplyEndBytes = 1;
// The bytes of "RD R00000.U" and its CR, and of its reply "00000" CR LF.
constexpr int kReadWordRequestBytes = 12;
constexpr int kReadWordReplyBytes = 7;

std::chrono::microseconds wireTime(std::chrono::nanoseconds byteTime, std::int64_t bytes)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(byteTime * bytes);
}

} // namespace

HostLinkPlc::HostLinkPlc(std::unique_ptr<HostLinkTransport> transport)
    : transport_(std::move(transport))
{
}

HostLinkPlc::HostLinkPlc(QString host, std::uint16_t port)
    : HostLinkPlc(std::make_unique<TcpTransport>(std::move(host), port))
{
}

HostLinkPlc::HostLinkPlc(SerialLine line)
    : HostLinkPlc(std::make_unique<SerialTransport>(std::move(line)))
{
}

void HostLinkPlc::connect()
{
    linked_ = false;
    open();
    try {
        if (transport_->hasSessions())
            exchange(communicationStart(), ReplyForm::Started);
        const std::int32_t model = exchange(modelQuery(), ReplyForm::ModelCode);
        modelAnswer_ = model;
        checkModel(model);
        consecutiveReads_ = answersConsecutiveReads();
    } catch (...) {
        transport_->close(); // a PLC that did not answer as the chosen one is not kept linked
        throw;
    }
    linked_ = true;
}

void HostLinkPlc::disconnect()
{
    if (linked_)
        endSession();
    linked_ = false;
    transport_->close();
}

std::int32_t HostLinkPlc::readDevice(DeviceKind kind, const RelayAddress &relay)
{
    const std::string onWire = relay.text().toStdString();
    switch (kind) {
    case DeviceKind::Relay:
        return call(readBitRequest(onWire), ReplyForm::Bit);
    case DeviceKind::ChannelWord:
        return call(readWordRequest(onWire), ReplyForm::Word);
    }
    throw PlcError(unsupportedDevice(kind));
}

void HostLinkPlc::writeDevice(DeviceKind kind, const RelayAddress &relay, std::int32_t value)
{
    if (kind != DeviceKind::Relay)
        throw PlcError(unsupportedDevice(kind));
    if (value != 0 && value != 1)
        throw PlcError(QStringLiteral("リレー %1 に %2 は書き込めません: 0 か 1 だけが使えます")
                           .arg(relay.text())
                           .arg(value));
    call(writeBitRequest(relay.text().toStdString(), value == 1), ReplyForm::Ok);
}

void HostLinkPlc::readWords(const RelayAddress &first, std::span<std::uint16_t> words)
{
    if (!consecutiveReads_) {
        PlcAccess::readWords(first, words);
        return;
    }
    if (!linked_)
        throw PlcError(QStringLiteral("PLC と接続されていません"));
    const int count = static_cast<int>(words.size());
    if (count < 1 || count > kMaxReadWords)
        throw PlcError(QStringLiteral("PLC %1 から一度に読めるのは %2 ワードまでです (%3 ワード)")
                           .arg(endpoint())
                           .arg(kMaxReadWords)
                           .arg(count));
    const std::string request = readWordsRequest(first.text().toStdString(), count);
    const std::string bytes = transactLogged(request, maxWordsReplyBytes(count));
    const WordsReply reply = parseWordsReply(bytes, words);
    if (reply.status != ReplyStatus::Value)
        refuseReply(request, bytes, reply.status, reply.error, wordsProblem(reply, words.size()));
}

// Over TCP the bytes cost next to nothing; on a serial line every byte takes its time.
ReadCost HostLinkPlc::readCost() const
{
    const std::chrono::nanoseconds byte = transport_->byteTime();
    if (!consecutiveReads_)
        return { 1, kRequestTurnaround + wireTime(byte, kReadWordRequestBytes + kReadWordReplyBytes), {} };
    return { kMaxReadWords,
        kRequestTurnaround + wireTime(byte, kReadWordsRequestBytes + kReadWordsReplyEndBytes),
        kWordTurnaround + wireTime(byte, kWordReplyBytes) };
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
    const std::string bytes = transactLogged(request, kMaxReplyBytes);
    const Reply reply = parseReply(bytes, form);
    if (reply.status != ReplyStatus::Value)
        refuseReply(request, bytes, reply.status, reply.error, {});
    return reply.value;
}

std::string HostLinkPlc::transactLogged(const std::string &request, std::size_t replyLimit)
{
    qCInfo(lcPlc).noquote() << endpoint() << "<-" << requestText(request);
    std::string bytes = transact(request, replyLimit);
    qCInfo(lcPlc).noquote() << endpoint() << "->" << printable(bytes);
    return bytes;
}

// A refusal of the devices asked for (E0) is a PlcRangeError, so that a caller reading
// more than it must can leave them out.
void HostLinkPlc::refuseReply(const std::string &request, const std::string &bytes, ReplyStatus status,
    ErrorReply error, const QString &why)
{
    if (status == ReplyStatus::Malformed)
        throw PlcError(QStringLiteral("PLC %1 の \"%2\" への応答 \"%3\" は不正です%4")
                           .arg(endpoint(), requestText(request), printable(bytes),
                               why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    const QString message = QStringLiteral("PLC %1 が \"%2\" を拒否しました: %3")
                                .arg(endpoint(), requestText(request), errorReplyText(error));
    if (error == ErrorReply::DeviceNumber)
        throw PlcRangeError(message);
    throw PlcError(message);
}

// A network connection found closed, before the request or before its reply, is opened
// again once: a router or the PLC may have dropped it while it stayed idle (while a message
// box was open, say).
std::string HostLinkPlc::transact(const std::string &request, std::size_t replyLimit)
{
    bool reopened = false;
    for (;;) {
        if (transport_->isOpen())
            discardStrayBytes(request);
        if (!transport_->isOpen()) {
            if (reopened || !transport_->reopensWhenClosed())
                loseLink(transport_->lossReason(), request);
            qCInfo(lcPlc).noquote() << endpoint() << "connection found closed; reconnecting";
            open();
            reopened = true;
            continue;
        }
        if (std::optional<std::string> reply = sendAndReceive(request, replyLimit))
            return *reply;
    }
}

// Whatever arrived since the previous reply, in the system's buffers as much as in Qt's,
// answers no request of ours (a late reply, another client's echo): taken for the coming
// reply it would shift every value after it.
void HostLinkPlc::discardStrayBytes(const std::string &request)
{
    QIODevice &stream = transport_->device();
    qint64 discarded = 0;
    std::string shown;
    do {
        const QByteArray bytes = stream.readAll();
        discarded += bytes.size();
        if (shown.size() < kLoggedStrayBytes)
            shown += bytes.left(static_cast<qsizetype>(kLoggedStrayBytes - shown.size())).toStdString();
        if (discarded > kMaxStrayBytes)
            loseLink(
                QStringLiteral("が求めていないデータを %1 バイトを超えて送ってきます").arg(kMaxStrayBytes),
                request);
    } while (stream.waitForReadyRead(0));
    if (discarded > 0)
        qCInfo(lcPlc).noquote() << endpoint() << "discarded" << discarded
                                << "bytes that answer no request:" << printable(shown);
}

// The reply bytes up to the first CR LF, or nothing when the link closed first.
std::optional<std::string> HostLinkPlc::sendAndReceive(const std::string &request, std::size_t replyLimit)
{
    QIODevice &stream = transport_->device();
    // A long reply on a slow line takes its bytes' time on top.
    const QDeadlineTimer deadline(
        kReplyTime + wireTime(transport_->byteTime(), static_cast<std::int64_t>(replyLimit)));
    stream.write(request.data(), static_cast<qint64>(request.size())); // the waits below send it
    std::string received;
    for (;;) {
        const QByteArray bytes = stream.readAll();
        received.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        if (holdsLineEnd(received))
            return received;
        if (received.size() > replyLimit)
            loseLink(QStringLiteral("の応答が %1 バイトを超えても終わりません").arg(replyLimit), request);
        if (!transport_->isOpen()) {
            transport_->close();
            return std::nullopt;
        }
        if (deadline.hasExpired())
            loseLink(
                QStringLiteral("から %1 秒以内に応答がありません").arg(kReplyTime.count() / 1000), request);
        stopIfInterrupted(interruption());
        stream.waitForReadyRead(std::min(remainingMs(deadline), static_cast<int>(kWaitSlice.count())));
    }
}

// A PLC of another entry of the model list would be read with the wrong device ranges;
// a model code this program does not know (a newer model) is taken on trust.
void HostLinkPlc::checkModel(std::int32_t answeredCode)
{
    if (const std::optional<QString> mismatch = modelMismatch(chosenModel_, answeredCode)) {
        qCInfo(lcPlc).noquote() << endpoint() << "model code" << answeredCode << "refused:" << *mismatch;
        endSession();
        throw PlcError(*mismatch);
    }
    if (!answeredModel(answeredCode))
        qCInfo(lcPlc).noquote() << endpoint() << "model code" << answeredCode
                                << "is unknown to this program; accepted";
}

// Asked once a connection, with the first channel word, so that even the first cycle is
// planned for what the PLC answers.
bool HostLinkPlc::answersConsecutiveReads()
{
    const std::string request = readWordsRequest("0000", 1);
    const std::string bytes = transactLogged(request, maxWordsReplyBytes(1));
    std::uint16_t word = 0;
    const WordsReply reply = parseWordsReply(bytes, std::span(&word, 1));
    if (reply.status == ReplyStatus::Value)
        return true;
    if (reply.status != ReplyStatus::Refused || reply.error != ErrorReply::Command)
        refuseReply(request, bytes, reply.status, reply.error, wordsProblem(reply, 1));
    qCInfo(lcPlc).noquote() << endpoint()
                            << "does not understand consecutive reads (E1): reading one word a request on "
                               "this connection";
    return false;
}

// "CQ" ends a serial line's session. A PLC that no longer answers it is left as it is: the
// link is being closed anyway.
void HostLinkPlc::endSession()
{
    if (!transport_->hasSessions() || !transport_->isOpen())
        return;
    try {
        exchange(communicationEnd(), ReplyForm::Ended);
    } catch (const PlcError &error) {
        qCInfo(lcPlc).noquote() << endpoint() << "session not ended:" << error.message();
    }
}

void HostLinkPlc::open()
{
    if (const std::optional<QString> reason = transport_->open(interruption())) {
        qCInfo(lcPlc).noquote() << endpoint() << "cannot connect:" << *reason;
        linked_ = false;
        transport_->close();
        throw PlcError(QStringLiteral("PLC %1 に接続できません: %2").arg(endpoint(), *reason));
    }
}

void HostLinkPlc::loseLink(const QString &reason, const std::string &request)
{
    // The reason reads after the PLC's name ("との接続が切れました"): the log says it whole.
    const QString message = QStringLiteral("PLC %1 %2 (%3)").arg(endpoint(), reason, requestText(request));
    qCInfo(lcPlc).noquote() << "link lost:" << message;
    linked_ = false;
    transport_->close();
    throw PlcError(message);
}

} // namespace orvanel
