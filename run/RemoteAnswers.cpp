#include "run/RemoteAnswers.h"

#include "monitor/RelayNumbers.h"
#include "remote/RemotePort.h"
#include "run/RunState.h"

namespace orvanel {

RemoteAnswers::RemoteAnswers(
    RunState &state, const CommentLookup &comments, RemotePort &port, Inversion invert)
    : state_(state)
    , comments_(comments)
    , port_(port)
    , invert_(std::move(invert))
{
}

QString RemoteAnswers::modelListText() const
{
    return state_.plcModelText();
}

QString RemoteAnswers::headText() const
{
    return state_.headText();
}

void RemoteAnswers::setHeadText(const QString &text)
{
    state_.setHeadText(text);
}

QString RemoteAnswers::lastChangeText() const
{
    return state_.lastChange().relay;
}

void RemoteAnswers::showCommandLine(const QString &text)
{
    state_.showRemoteLine(text);
}

// Before the first change the display holds its starting text, which names no relay: RD
// has always answered it with relay 0000's comment.
QString RemoteAnswers::deviceComment(const QString &devStr) const
{
    return comments_.commentOf(devStr == kDisplaysStartingText ? relayText(0) : devStr);
}

void RemoteAnswers::sendReply(const QByteArray &bytes)
{
    port_.putString(bytes);
}

void RemoteAnswers::invertRelay(const RelayAddress &relay)
{
    invert_(relay);
}

} // namespace orvanel
