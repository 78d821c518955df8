/*
 * Answers the remote unit's text commands. handleLine decodes a line, shows it in the view,
 * compares it with the known commands and sends the reply through the view. WR alone gets no reply
 * there: answerInversion sends it once the view has inverted the relay. RD reads the shared
 * MonitorState and then moves its reported words on, so the next RD shows what was sent last
 * beside what is current.
 */
#include "remote/RemoteProtocol.h"

#include "core/AnsiCodePage.h"
#include "core/Logging.h"
#include "core/ShownText.h"
#include "monitor/Inversion.h"
#include "monitor/MonitorCycle.h"
#include "plc/RelayAddress.h"

namespace orvanel {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

void reply(RemoteView &view, const QString &text)
{
    qCInfo(lcRemote).noquote() << "reply" << text.trimmed().left(80);
    view.sendReply(toAnsi(text));
}

void appendWords(QString &text, const std::array<std::uint16_t, kWindowChannels> &words)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    // Four digits a word, highest first and zeros kept: 0x0A2F, shifted by 12, 8, 4 and 0, gives
    // 0A2F.
    for (const std::uint16_t word : words)
        for (int shift = 12; shift >= 0; shift -= 4)
            text.append(QChar(kDigits[(word >> shift) & 0xF]));
}

// The comment as an RD reply carries it: its first characters that take at most
// kReplyCommentBytes in code page 932 (one or two bytes each), never half a character.
QString replyComment(const QString &comment)
{
    // At two bytes a UTF-16 unit at most, 128 units or fewer fit the 256 bytes without being
    // measured.
    if (comment.size() * 2 <= kReplyCommentBytes)
        return comment;
    const QStringView head = leadingCharacters(comment, kReplyCommentBytes);
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < head.size()) {
        const bool pair
            = head[end].isHighSurrogate() && end + 1 < head.size() && head[end + 1].isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        bytes += toAnsi(head.sliced(end, length)).size();
        // end still stands before this character, so one that would bring 255 bytes to 257 is left
        // out whole.
        if (bytes > kReplyCommentBytes)
            break;
        end += length;
    }
    return head.first(end).toString();
}

} // namespace

QString commandLineOf(QStringView decoded)
{
    qsizetype first = 0;
    qsizetype last = decoded.size();
    while (first < last && decoded[first].unicode() <= u' ')
        ++first;
    while (last > first && decoded[last - 1].unicode() <= u' ')
        --last;
    return decoded.sliced(first, last - first).toString();
}

RemoteProtocol::RemoteProtocol(MonitorState &state)
    : state_(state)
{
}

void RemoteProtocol::handleLine(RemoteView &view, const QByteArray &line)
{
    const QString command = commandLineOf(fromAnsi(line));
    qCInfo(lcRemote).noquote() << "command" << command.left(80);
    view.showCommandLine(command);
    if (command == u"CPU") {
        reply(view, view.modelListText() + kLineEnd);
    } else if (command == u"RD") {
        // The reply is built before sentWords is overwritten; the other way round both halves
        // would carry the same words.
        reply(view, wordsReply(view));
        state_.sentWords = state_.readWords;
    } else if (command.startsWith(u"WR ")) {
        view.invertRelay(RelayAddress::fromText(command.sliced(3)));
    } else if (command.startsWith(u"CF ")) {
        view.setHeadText(command.sliced(3));
        reply(view, QStringLiteral("OK\r\n"));
    } else {
        reply(view, QStringLiteral("??\r\n"));
    }
}

void RemoteProtocol::answerInversion(RemoteView &view, const InversionResult &result)
{
    reply(view, result.after == 1 ? QStringLiteral("ON\r\n") : QStringLiteral("OFF\r\n"));
}

QString RemoteProtocol::wordsReply(const RemoteView &view) const
{
    const QString head = view.headText();
    const QString lastChange = view.lastChangeText();
    const QString comment = lastChange.isEmpty() ? QString() : replyComment(view.deviceComment(lastChange));
    QString text;
    // Four digits for each word of both sets; the last 4 are two blanks and the line end.
    text.reserve(qsizetype { 2 } * kWindowChannels * 4 + head.size() + comment.size() + 4);
    appendWords(text, state_.readWords);
    appendWords(text, state_.sentWords);
    text += u' ';
    text += head;
    if (!comment.isEmpty()) {
        text += u' ';
        text += comment;
    }
    return text + kLineEnd;
}

} // namespace orvanel
