#pragma once

#include "remote/RemoteProtocol.h"

#include <functional>

namespace orvanel {

class CommentLookup;
class RelayAddress;
class RemotePort;
class RunState;

// The remote unit's view of the run: the model chosen, the head device and the last
// change come from the run's state, comments from the comment table, replies go to the
// serial port, and "WR" to whoever inverts on the PLC link.
//
// Threads: the window's.
class RemoteAnswers : public RemoteView {
public:
    using Inversion = std::function<void(const RelayAddress &relay)>;

    RemoteAnswers(RunState &state, const CommentLookup &comments, RemotePort &port, Inversion invert);

    QString modelListText() const override;
    QString headText() const override;
    void setHeadText(const QString &text) override;
    QString lastChangeText() const override;
    void showCommandLine(const QString &text) override;
    QString deviceComment(const QString &devStr) const override;
    void sendReply(const QByteArray &bytes) override;
    void invertRelay(const RelayAddress &relay) override;

private:
    RunState &state_;
    const CommentLookup &comments_;
    RemotePort &port_;
    Inversion invert_;
};

} // namespace orvanel
