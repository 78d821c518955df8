#pragma once

#include <QByteArray>
#include <QString>

namespace orvanel {

class RelayAddress;
struct InversionResult;
struct MonitorState;

// What the remote commands read from and set in the run.
//
// Threads: the window's.
class RemoteView {
public:
    virtual ~RemoteView() = default;
    virtual QString modelListText() const = 0; // modelList's current text
    virtual QString headText() const = 0; // headEdit
    // headEdit; a text equal to the shown one changes nothing and fires no change handler.
    virtual void setHeadText(const QString &text) = 0;
    virtual QString lastChangeText() const = 0; // lastRelayEdit
    virtual void showCommandLine(const QString &text) = 0; // remoteLineLabel
    virtual QString deviceComment(const QString &devStr) const = 0;
    virtual void sendReply(const QByteArray &bytes) = 0; // the serial port
    // "WR": the relay is inverted on the PLC link; once it is, RemoteProtocol::answerInversion
    // sends the reply, and the next line is handled only then.
    virtual void invertRelay(const RelayAddress &relay) = 0;
};

// A received line decoded and stripped at both ends of every character up to the space
// (blanks and control characters); what lies inside stays.
QString commandLineOf(QStringView decoded);

// An RD reply carries at most this many bytes of comment: a peer shows a line of text,
// and a megabyte comment would hold a 9600 baud line for many minutes.
inline constexpr qsizetype kReplyCommentBytes = 256;

// The remote commands, one reply line each:
//   "CPU"     the model list's current text
//   "RD"      the current and the last reported monitor words, the head device and the
//             last change's comment (cut to kReplyCommentBytes in code page 932); the
//             current words then count as reported
//   "WR " N   inverts relay N (its digits as sent, a RelayAddress) and answers "ON" or "OFF"
//   "CF " H   makes H the head device and answers "OK"
//   else      "??"
// Text on the wire is code page 932 both ways. In "WR", an N that is no relay address
// throws PlcError, and so does a failing PLC call for whoever inverts: no reply is sent.
//
// Threads: the window's.
class RemoteProtocol {
public:
    explicit RemoteProtocol(MonitorState &state);

    void handleLine(RemoteView &view, const QByteArray &line);
    // The reply to "WR" once the relay was inverted: "ON" or "OFF" as it reads back.
    static void answerInversion(RemoteView &view, const InversionResult &result);

private:
    QString wordsReply(const RemoteView &view) const;

    MonitorState &state_;
};

} // namespace orvanel
