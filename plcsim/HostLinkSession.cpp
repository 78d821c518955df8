#include "plcsim/HostLinkSession.h"

#include "plc/HostLinkProtocol.h"
#include "plcsim/HostLinkResponder.h"

#include <QIODevice>
#include <QTimer>

namespace orvanel {

namespace {

constexpr std::string_view kNotUnderstood = "E1\r\n";

QString shown(std::string_view bytes)
{
    return QString::fromStdString(hostlink::spelledOut(bytes));
}

} // namespace

HostLinkSession::HostLinkSession(
    QIODevice &stream, HostLinkResponder &responder, const ServingOptions &options, Print print, Start start)
    : stream_(stream)
    , responder_(responder)
    , options_(options)
    , print_(std::move(print))
    , start_(start)
    , started_(start == Start::Implied)
{
}

bool HostLinkSession::receive()
{
    pending_ += stream_.readAll();
    qsizetype end;
    while ((end = pending_.indexOf('\r')) >= 0) {
        const QByteArray request = pending_.left(end);
        pending_.remove(0, end + 1);
        const qsizetype skipped = request.startsWith('\n') ? 1 : 0;
        answer(std::string_view(
            request.constData() + skipped, static_cast<std::size_t>(request.size() - skipped)));
    }
    if (pending_.size() <= static_cast<qsizetype>(hostlink::kMaxRequestBytes))
        return true;
    pending_.clear();
    return false;
}

void HostLinkSession::answer(std::string_view request)
{
    if (options_.trace)
        print_(QStringLiteral("recv %1").arg(shown(request)));
    if (options_.silent)
        return;
    std::string reply;
    if (!started_ && request != "CR") {
        reply = std::string(kNotUnderstood);
    } else {
        reply = responder_.reply(request);
        started_ = start_ == Start::Implied || request != "CQ";
    }
    if (options_.replyDelay.count() == 0)
        send(reply, QStringLiteral("sent"));
    else
        sendLater(options_.replyDelay, reply, QStringLiteral("sent"));
    if (options_.strayLineDelay)
        sendLater(options_.replyDelay + *options_.strayLineDelay, reply, QStringLiteral("sent stray"));
}

// A timer of the session's own, so that nothing is sent after the session has gone.
void HostLinkSession::sendLater(
    std::chrono::milliseconds delay, const std::string &reply, const QString &traceWord)
{
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer, reply, traceWord] {
        send(reply, traceWord);
        timer->deleteLater();
    });
    timer->start(delay);
}

void HostLinkSession::send(const std::string &reply, const QString &traceWord)
{
    if (!stream_.isOpen())
        return;
    stream_.write(reply.data(), static_cast<qint64>(reply.size()));
    if (options_.trace)
        print_(QStringLiteral("%1 %2").arg(
            traceWord, shown(std::string_view(reply).substr(0, reply.size() - 2))));
}

} // namespace orvanel
