/*
 * Sends single command lines to the remote protocol and compares the reply bytes with what the
 * window, the monitor state and the simulated PLC hold. A line goes from send() to the protocol,
 * which answers through a view built on the window's own run state and comment table, so a head
 * set by "CF" shows in the controls and a comment set in the table shows in "RD". Relay writes
 * reach the simulated PLC, whose call log proves which requests were made. A few tests start from
 * the window's line detector or its monitor timer instead.
 */
#include "core/Errors.h"
#include "monitor/Inversion.h"
#include "remote/RemoteProtocol.h"
#include "run/RemoteAnswers.h"
#include "support/FormUnderTest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

using test::FormUnderTest;

// The run as the handler sees it, with the replies caught instead of sent and "WR" carried
// out on the test's thread at once.
class CapturingView : public RemoteAnswers {
public:
    CapturingView(test::TestWindow &form, PlcAccess &plc)
        : RemoteAnswers(form.run().state(), form.commentTable(), form.remotePort(), {})
        , plc_(plc)
    {
    }
    void sendReply(const QByteArray &bytes) override { replies << bytes; }
    void invertRelay(const RelayAddress &relay) override
    {
        // The qualified name is needed: this member hides the free function of the same name. The
        // inversion runs before the answer is made, so when it throws, no reply is caught.
        RemoteProtocol::answerInversion(*this, orvanel::invertRelay(plc_, relay));
    }

    QList<QByteArray> replies;

private:
    PlcAccess &plc_;
};

// A word is four hexadecimal digits in an "RD" reply: 40 zeros are one set of ten words, 80 are
// both sets.
QByteArray zeros(int count)
{
    return QByteArray(count, '0');
}

class RemoteCommands : public ::testing::Test {
protected:
    void SetUp() override { under.plc.connect(); }

    test::TestWindow &form() { return *under.form; }
    MonitorState &state() { return form().monitorState(); }
    void setComment(int row, const QString &device, const QString &comment)
    {
        form().commentTable().setCell(0, row, device);
        form().commentTable().setCell(1, row, comment);
    }
    // The reply to one line; empty when none was sent.
    QByteArray send(const QByteArray &line)
    {
        // Cleared first, so that a reply left from an earlier line is never taken for this one's,
        // even when handleLine throws.
        view.replies.clear();
        protocol.handleLine(view, line);
        EXPECT_LE(view.replies.size(), 1);
        // value(0) gives an empty array when the list is empty, where at(0) would be out of range.
        return view.replies.value(0);
    }

    // The last change as the run's state shows it.
    void showLastChange(const QString &relay) { form().run().state().showLastChange(relay, Edge::On); }
    void clearLastChange() { form().run().state().clearLastChange(); }

    // The order of these three matters: members are built from top to bottom, and the view and the
    // protocol both take parts of the form that this one owns.
    FormUnderTest under;
    CapturingView view { form(), under.plc };
    RemoteProtocol protocol { form().monitorState() };
};

// One received line, with the reply and the label text it must lead to.
struct LineCase {
    const char *name;
    QByteArray line;
    QByteArray reply;
    QString shown; // remoteLineLabel
};

// GoogleTest finds this overload by the parameter's type and names a failing case with it instead
// of dumping the bytes of the struct.
void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << c.name;
}

class CommandMatching : public RemoteCommands, public ::testing::WithParamInterface<LineCase> { };

TEST_P(CommandMatching, StripsBothEndsAndMatchesCaseSensitively)
{
    // The "Cpu" case answers with the name of this entry, so a model has to be selected.
    form().ui.modelList->setCurrentIndex(1);
    EXPECT_EQ(send(GetParam().line), GetParam().reply);
    EXPECT_EQ(form().ui.remoteLineLabel->text(), GetParam().shown);
}

// Both word sets are zero, followed by a blank and the head device; no comment follows, as the
// table holds none for the relay.
const QByteArray kRdAtStart = zeros(80) + " 0000\r\n";

// Blanks and control characters up to 0x1F go from both ends, but DEL stays and spoils the match.
// "WR " is stripped to "WR" before it is matched, so it has no argument and counts as unknown. The
// line with NUL bytes gives its length, 8, since a plain literal would end at the first NUL. The
// label shows the stripped text decoded from code page 932, with U+FFFD for a byte that is no
// character.
INSTANTIATE_TEST_SUITE_P(Lines, CommandMatching,
    ::testing::Values(LineCase { "Cpu", "CPU\r\n", "KV-7000 <XYM>\r\n", "CPU" },
        LineCase { "LowerCase", "cpu\r\n", "??\r\n", "cpu" },
        LineCase { "BlanksAround", "  RD\t\r\n", kRdAtStart, "RD" },
        LineCase { "ControlCharactersAround", QByteArray("\0\x01RD\x1f\0\r\n", 8), kRdAtStart, "RD" },
        LineCase { "DelIsNoBlank", "RD\x7f\r\n", "??\r\n", QStringLiteral("RD\x7f") },
        LineCase { "LoneLfInside", "RD\nCPU\r\n", "??\r\n", "RD\nCPU" },
        LineCase { "WrAlone", "WR\r\n", "??\r\n", "WR" },
        LineCase { "WrWithTrailingSpace", "WR \r\n", "??\r\n", "WR" },
        LineCase { "CfAlone", "CF \r\n", "??\r\n", "CF" },
        LineCase { "CommandWithTail", "RDX\r\n", "??\r\n", "RDX" },
        LineCase { "EmptyLine", "\r\n", "??\r\n", "" }, LineCase { "OverlongLine", "", "??\r\n", "" },
        LineCase { "InvalidCodePage", "\x81\r\n", "??\r\n", QStringLiteral("\uFFFD") },
        LineCase { "ShiftJisText", "\x8c\xb4\x93\x5f\r\n", "??\r\n", QStringLiteral("原点") }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RemoteCommands, CpuWithoutModelAnswersAnEmptyLine)
{
    form().ui.modelList->setCurrentIndex(-1);
    EXPECT_EQ(send("CPU\r\n"), "\r\n");
}

TEST_F(RemoteCommands, ReadReportsBothWordSetsInUpperCaseHexThenCountsTheCurrentAsReported)
{
    // Word 0 becomes "0008" and word 9 "ABCD"; the seven zero words between them and "FFFF" make
    // the 28 zeros below.
    state().readWords = { 0x0008, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0xabcd };
    clearLastChange();
    const QByteArray current = "0008FFFF" + zeros(28) + "ABCD";

    // The current words come first and the last reported ones second. The first reply still has
    // zeros in the second half; answering copies the current words there, so the next reply holds
    // them twice.
    EXPECT_EQ(send("RD\r\n"), current + zeros(40) + " 0000\r\n");
    EXPECT_EQ(state().sentWords, state().readWords);
    EXPECT_EQ(send("RD\r\n"), current + current + " 0000\r\n");
}

// "Edit2" is the last-change box's text before the first change: it names no relay, and
// RD reads it as relay 0000.
TEST_F(RemoteCommands, ReadAddsTheLastChangesCommentInCodePage932)
{
    // Device "0" and relay 0000 count as the same relay, though their texts differ.
    setComment(1, "0", QStringLiteral("原点"));
    ASSERT_EQ(form().ui.lastRelayEdit->text(), "Edit2");
    EXPECT_EQ(send("RD\r\n"), zeros(80) + " 0000 \x8c\xb4\x93\x5f\r\n");

    // Code page 932 has neither the emoji nor the accented letter: each becomes one question mark,
    // the emoji too, although it takes two UTF-16 units.
    setComment(2, "0500", QStringLiteral("温度😀é"));
    showLastChange("0500");
    EXPECT_EQ(send("RD\r\n"), zeros(80) + " 0000 \x89\xb7\x93\x78??\r\n");
}

// A megabyte comment would hold a 9600 baud line for many minutes: the reply carries its
// first 256 bytes, never half a double-byte character; the table keeps it whole.
TEST_F(RemoteCommands, ReadCutsALongCommentBetweenCharacters)
{
    const QString comment = u'a' + QString(1024 * 1024, u'温');
    setComment(1, "0500", comment);
    showLastChange("0500");
    QByteArray cut = "a";
    // One byte for "a" and 127 characters of two bytes make 255. Another character would end at
    // byte 257, so the reply stops one byte short of the limit.
    for (int i = 0; i < 127; ++i)
        cut += "\x89\xb7";
    EXPECT_EQ(send("RD\r\n"), zeros(80) + " 0000 " + cut + "\r\n");
    EXPECT_EQ(form().commentTable().commentOf("0500"), comment);

    // With single-byte characters the limit is met exactly: 256 go out and the "y" is dropped.
    setComment(1, "0500", QString(256, u'x') + u'y');
    EXPECT_EQ(send("RD\r\n"), zeros(80) + " 0000 " + QByteArray(256, 'x') + "\r\n");
}

TEST_F(RemoteCommands, ReadLeavesTheCommentOutWhenThereIsNone)
{
    setComment(1, "0", QStringLiteral("原点"));
    showLastChange("0501");
    EXPECT_EQ(send("RD\r\n"), zeros(80) + " 0000\r\n");
    // An emptied last-change box names no relay at all, so the comment of relay 0 stays out,
    // unlike with the text "Edit2".
    clearLastChange();
    EXPECT_EQ(send("RD\r\n"), zeros(80) + " 0000\r\n");
}

TEST_F(RemoteCommands, HeadChangeResetsTheWordsAndClearsTheLastChange)
{
    setComment(1, "0", QStringLiteral("原点"));
    // Both sets are filled with values other than zero, so the zeros in the reply below can only
    // come from the reset.
    state().readWords.fill(0x1111);
    state().sentWords.fill(0x2222);

    EXPECT_EQ(send("CF 1000\r\n"), "OK\r\n");
    EXPECT_EQ(form().ui.headEdit->text(), "1000");
    EXPECT_EQ(form().ui.monitorGrid->cell(0, 1), "1000");
    // Relay 0 has a comment, yet none is sent: the head change has emptied the last-change box.
    EXPECT_EQ(send("RD\r\n"), zeros(80) + " 1000\r\n");
}

TEST_F(RemoteCommands, SameHeadChangesNothing)
{
    // The marker would be zeroed if the command reset the monitor for a head that is already set.
    state().readWords.fill(0x1111);
    EXPECT_EQ(send("CF 0000\r\n"), "OK\r\n");
    EXPECT_EQ(state().readWords[0], 0x1111);
    EXPECT_EQ(form().ui.lastRelayEdit->text(), "Edit2");
}

TEST_F(RemoteCommands, HeadIsTakenAsSentAndANonNumberCountsAsZero)
{
    EXPECT_EQ(send("CF 12abc\r\n"), "OK\r\n");
    EXPECT_EQ(form().ui.headEdit->text(), "12abc");
    // "12abc" counts as 0, so the second row of the grid starts at 0 + 100.
    EXPECT_EQ(form().ui.monitorGrid->cell(0, 2), "0100");
    // One blank ends the command; the second one belongs to the head text and is kept.
    EXPECT_EQ(send("CF  70000\r\n"), "OK\r\n");
    EXPECT_EQ(form().ui.headEdit->text(), " 70000");
}

TEST_F(RemoteCommands, WriteInvertsTheRelayAsSent)
{
    EXPECT_EQ(send("WR 0500\r\n"), "ON\r\n");
    EXPECT_EQ(send("WR 500\r\n"), "OFF\r\n");
    // Each inversion reads the relay, writes the opposite and reads it again. "0500" and "500"
    // reach the same relay, so the second command turns it off, and the PLC gets the address text
    // just as it was sent.
    EXPECT_EQ(under.plc.calls,
        QStringList(
            { "read 0 0500", "write 0 0500 1", "read 0 0500", "read 0 500", "write 0 500 0", "read 0 500" }));
    // The reply tells what the last read finds, not what was written: a relay held at 0 answers
    // OFF.
    under.plc.force(7, 0);
    EXPECT_EQ(send("WR 7\r\n"), "OFF\r\n");
    EXPECT_EQ(form().ui.selectedRelayEdit->palette().color(QPalette::Text), QColor(Qt::white));
}

// The relay is taken as sent: inner or leading blanks make it no relay address, refused
// before the PLC is asked.
TEST_F(RemoteCommands, WriteWithInnerOrLeadingSpacesFailsWithoutReply)
{
    for (const char *line : { "WR  0500\r\n", "WR 05 00\r\n" }) {
        under.plc.calls.clear();
        // The error leaves through send(), so the view is asked directly whether a reply was
        // caught.
        EXPECT_THROW(send(line), PlcError);
        EXPECT_TRUE(view.replies.isEmpty());
        EXPECT_TRUE(under.plc.calls.isEmpty());
    }
}

// Through the window's own wiring: the general error report shows the failure, nothing
// is sent, and the detector takes the next line.
TEST_F(RemoteCommands, WriteWithTheLinkDownGoesToTheErrorReport)
{
    under.plc.disconnect();
    form().ui.lineDetector->setEnabled(true);
    form().ui.lineDetector->feed("WR 0500\r\n");
    EXPECT_EQ(under.dialogs.errors, QStringList { QStringLiteral("PLC と接続されていません.") });
    EXPECT_TRUE(form().ui.lineDetector->isEnabled());
    form().ui.lineDetector->feed("CPU\r\n");
    EXPECT_EQ(form().ui.remoteLineLabel->text(), "CPU");
}

// A peer's markup is shown as the characters it sent, never rendered.
TEST_F(RemoteCommands, TheCommandLineShowsAsPlainText)
{
    for (const QByteArray &line :
        { QByteArray("<u>RD</u>\r\n"), QByteArray("<b>x</b><img src=\"a.png\">\r\n") }) {
        send(line);
        const QString text = QString::fromLatin1(line.chopped(2));
        EXPECT_EQ(form().ui.remoteLineLabel->text(), text);
        QLabel plain;
        plain.setFont(form().ui.remoteLineLabel->font());
        plain.setTextFormat(Qt::PlainText);
        plain.setText(text);
        // Rendered markup would drop the tags and measure differently, so equal size hints show
        // that the label lays out the raw characters.
        EXPECT_EQ(form().ui.remoteLineLabel->sizeHint(), plain.sizeHint()) << line.constData();
    }
}

// The devices of the list outside the window are read too, but "RD" reports the window's
// words and its last change only.
TEST_F(RemoteCommands, ReadReportsTheWindowWhateverTheListWatches)
{
    form().commentTable().setRowCount(3);
    setComment(1, QStringLiteral("0003"), QStringLiteral("原点"));
    setComment(2, QStringLiteral("1200"), QStringLiteral("原点センサー"));
    form().refreshIoList();
    // Relay 3 is bit 3 of the first word, hence "0008" in the reply; relay 1200 lies in channel
    // 12, beyond the ten channels of the window.
    under.plc.setRelay(3, 1);
    under.plc.setRelay(1200, 1);
    form().fireMonitorTimer();
    under.plc.setRelay(1200, 0);
    form().fireMonitorTimer();
    EXPECT_EQ(under.plc.calls, (QStringList { "read words 0000 13", "read words 0000 13" }))
        << "the window's request reads through to channel 12";
    // Relay 1200 changed last, in the second cycle, but the box keeps the window's own last
    // change.
    EXPECT_EQ(form().ui.lastRelayEdit->text(), "0003");
    EXPECT_EQ(send("RD\r\n"), "0008" + zeros(36) + zeros(40) + " 0000 \x8c\xb4\x93\x5f\r\n");
}

// A head device written in hexadecimal is no relay number: it reads as 0.
TEST_F(RemoteCommands, RelayNumbersAreReadAsDecimalOnly)
{
    for (const char *head : { "$100", "x100", "0x100" }) {
        // Starting from 1000 each time makes sure that the "0000" in the grid comes from the head
        // under test and not from the pass before.
        EXPECT_EQ(send("CF 1000\r\n"), "OK\r\n");
        EXPECT_EQ(send(QByteArray("CF ") + head + "\r\n"), "OK\r\n");
        EXPECT_EQ(form().ui.headEdit->text(), head);
        EXPECT_EQ(form().ui.monitorGrid->cell(0, 1), "0000") << head;
        under.plc.calls.clear();
        form().fireMonitorTimer();
        EXPECT_EQ(under.plc.calls.value(0), "read words 0000 10") << head;
        EXPECT_TRUE(under.dialogs.nothingShown());
    }
    EXPECT_THROW(send("WR $100\r\n"), PlcError) << "a relay address is decimal digits only";
    EXPECT_TRUE(view.replies.isEmpty());
}

} // namespace
} // namespace orvanel
