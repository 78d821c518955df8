/*
 * Runs a window on a simulated PLC, the phone view's server and a WebSocket client in one process,
 * and checks both what the browser is sent and what its requests change in the checklist, the
 * guide and the outputs. A relay set in the simulator is picked up when a test fires the monitor
 * timer; the resulting JSON crosses the loopback connection and is appended to the fixture's
 * message list, which the helpers search. Messages arrive only while the Qt event loop runs, so
 * the tests wait on conditions instead of reading straight after an action. A browser must be open
 * before a test sends a request or waits for a cycle's messages, and its first message is the
 * hello.
 */
#include "app/LiveView.h"
#include "core/AnsiCodePage.h"
#include "history/HistoryRecorder.h"
#include "plc/SimulatedPlc.h"
#include "remote/RemoteProtocol.h"
#include "run/RemoteAnswers.h"
#include "serve/LiveServer.h"
#include "serve/ServeAddress.h"
#include "speech/Announcer.h"
#include "support/FakeVoice.h"
#include "support/LinkWaits.h"
#include "support/Printers.h"
#include "support/RecordingDialogs.h"
#include "support/TempFiles.h"
#include "support/TestWindow.h"
#include "ui/OutputTestsPane.h"
#include "ui/ServeTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkRequest>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QToolButton>
#include <QTreeWidget>
#include <QWebSocket>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// The window with its phone view on the simulated PLC, a fake voice and one browser.
class WindowServing : public ::testing::Test {
protected:
    // Leaves a view already serving on a port the system picks, over a list whose one filled row
    // is relay 0003. Tests that need more devices add rows from row 2 on, then refresh the list.
    WindowServing()
    {
        const QString settings = folder.filePath(QStringLiteral("orvanel.ini"));
        // The path does not exist, so nothing opened through COM1 can reach a real serial port on
        // the machine that runs the tests.
        test::writeBytes(settings, "[Ports]\nCOM1=/nonexistent/orvanel-port\n");
        window = std::make_unique<test::TestWindow>(plc, dialogs, announcer, settings);
        // The column comes first and the row second: column 0 holds the device, column 1 its
        // comment.
        form().commentTable().setCell(0, 1, QStringLiteral("0003"));
        form().commentTable().setCell(1, 1, QStringLiteral("非常停止"));
        serve();
    }

    // Port 0 lets the system choose a free port. Calling it again stands for a restart of the
    // phone view while the window and its data folder stay as they are.
    void serve(quint16 port = 0)
    {
        // The old view has to go before the new one is built. Assignment alone would construct the
        // new server while the old one still listened, and a restart on the same port would find
        // it taken.
        view.reset();
        printed.clear();
        // The stream ends with this call, so the view may write to it only while it is being
        // constructed.
        QTextStream out(&printed);
        view = std::make_unique<LiveView>(form().run(), form(), dialogs,
            ServeAddress { QHostAddress(QHostAddress::LocalHost), port }, form().dataFolder(), out);
    }

    // What the server gives a browser that shows the QR code's token: its cookie.
    QByteArray pairedCookie()
    {
        // The pairing is made directly in the server's list, under the label Android, without
        // loading the page. The result has the form name=value, ready to be sent as a Cookie
        // header.
        return view->server().cookieName() + '='
            + view->server()
                  .pairings()
                  .pair(QStringLiteral("Android"), QDateTime::currentMSecsSinceEpoch())
                  .value;
    }
    // The order matters: the browser's handler appends to messages, and the view was built on the
    // window's run. Left to member order, messages, declared last, would be destroyed before the
    // browser that still writes to it.
    ~WindowServing() override
    {
        browser.reset();
        view.reset();
        window.reset();
    }

    test::TestWindow &form() { return *window; }

    // OPEN, and the first cycle, which begins the record with the relays ON.
    void open()
    {
        // A failed ASSERT in a helper returns from the helper only; the calling test carries on
        // with the failure recorded.
        form().ui.modelList->setCurrentIndex(0);
        form().ui.openButton->click();
        ASSERT_TRUE(plc.isActive());
        // Tests step the monitor by hand, so a cycle happens exactly where the test needs one.
        form().fireMonitorTimer();
    }

    // One cycle with the relay set, and what it sends read by the browser.
    void cycleWith(int relay, int value)
    {
        // The relay is set before the cycle, so this cycle is the one that sees the change. A
        // browser must be open, or the wait below runs out its five seconds and fails.
        plc.setRelay(relay, value);
        const qsizetype before = messages.size();
        form().fireMonitorTimer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() > before; }, 5000));
        // One cycle can send several messages, such as changes, checklist, guide and beat. The
        // wait above ends at the first, and this pause lets the others arrive before the test
        // looks for them.
        QTest::qWait(50);
    }

    void openBrowser() { openBrowser(pairedCookie()); }
    // Takes the cookie as an argument so that a test can present one that an earlier server
    // issued.
    void openBrowser(const QByteArray &cookie)
    {
        // Emptied so that messages.first() is the hello of this connection and not of an earlier
        // one.
        messages.clear();
        const QUrl url(view->url());
        // The constructor's argument is the Origin that the handshake sends. It names the server's
        // own address, as a page loaded from that server would.
        browser = std::make_unique<QWebSocket>(QStringLiteral("http://127.0.0.1:%1").arg(url.port()));
        QObject::connect(browser.get(), &QWebSocket::textMessageReceived, [this](const QString &message) {
            // Text that is not a JSON object is stored as an empty object, so it still counts as a
            // message but matches no type.
            messages << QJsonDocument::fromJson(message.toUtf8()).object();
        });
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/live").arg(url.port())));
        request.setRawHeader("Cookie", cookie);
        browser->open(request);
        // The first message shows that the handshake succeeded and that the hello is there to
        // read.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !messages.isEmpty(); }, 5000));
    }

    // Sends a page's request and waits for the first message of the type that follows it.
    QJsonObject ask(const QByteArray &request, const QString &answerType)
    {
        // Only messages from this index on can answer, so an older one of the same type is not
        // mistaken for the reply. One already on its way when the request leaves would still be
        // taken.
        const qsizetype before = messages.size();
        browser->sendTextMessage(QString::fromUtf8(request));
        // Scans from the start on each poll, because messages of other types may come before the
        // answer. Those stay in the list for received().
        const auto answer = [&]() -> std::optional<QJsonObject> {
            for (qsizetype at = before; at < messages.size(); ++at)
                if (messages[at][u"type"].toString() == answerType)
                    return messages[at];
            return std::nullopt;
        };
        (void)QTest::qWaitFor([&] { return answer().has_value(); }, 5000);
        // After a timeout the caller gets an empty object, so its comparison fails with a readable
        // difference instead of reading past the end of the list.
        return answer().value_or(QJsonObject());
    }

    // Adds relay 0004 below the fixture's 0003. The cells are written straight into the table, so
    // the refresh is what makes the window take them up. Call it before openBrowser() when the
    // hello should already count two devices.
    void listSecondDevice()
    {
        form().commentTable().setCell(0, 2, QStringLiteral("0004"));
        form().commentTable().setCell(1, 2, QStringLiteral("原点センサ"));
        form().refreshIoList();
    }

    // The messages of a type received so far.
    QList<QJsonObject> received(const QString &type) const
    {
        // Keeps the order of arrival, so last() is the newest. The list may be empty, so wait for
        // a message before calling first() or last() on it.
        QList<QJsonObject> found;
        for (const QJsonObject &message : messages)
            if (message[u"type"].toString() == type)
                found << message;
        return found;
    }

    // Declared first and so destroyed last: the settings file in it outlives the window that was
    // given its path.
    QTemporaryDir folder;
    // The simulator, the dialogs and the announcer are declared before the window that is built on
    // them, so they exist when it is constructed and outlive it.
    SimulatedPlc plc;
    test::RecordingDialogs dialogs;
    // The announcer owns the voice; this pointer only lets tests steer and question it. It must
    // stay declared before the announcer, which is initialised from it.
    test::FakeVoice *voice = new test::FakeVoice;
    Announcer announcer { std::unique_ptr<Voice>(voice) };
    std::unique_ptr<test::TestWindow> window;
    QString printed;
    std::unique_ptr<LiveView> view;
    std::unique_ptr<QWebSocket> browser;
    // What the browser has received since openBrowser() last cleared the list, oldest first.
    QList<QJsonObject> messages;
};

// The printed line, the tab's label and url() must agree, since each is a way to reach the same
// page.
TEST_F(WindowServing, PrintsThePairingAddressAndShowsItInATabOfItsOwn)
{
    // The anchors demand that this one line is the whole output. The capture leaves out the word
    // before the address and the line end, so it can be compared with url() as it stands.
    const QRegularExpression line(
        QStringLiteral("^serving (http://127\\.0\\.0\\.1:[0-9]+/\\?t=[0-9a-f]{32})\n$"));
    const QRegularExpressionMatch match = line.match(printed);
    ASSERT_TRUE(match.hasMatch()) << printed.toStdString();
    EXPECT_EQ(match.captured(1), view->url());
    const int last = form().ui.tabs->count() - 1;
    EXPECT_EQ(form().ui.tabs->tabText(last), " スマホ表示");
    EXPECT_EQ(form().ui.tabs->widget(last), view->tab());
    EXPECT_EQ(view->tab()->urlLabel->text(), view->url());

    // With one page open the label reads 1 / 16. The wait is needed because the label follows the
    // connection through the event loop.
    openBrowser();
    EXPECT_TRUE(QTest::qWaitFor([this] { return view->tab()->browsersLabel->text().contains(u"1 / 16"); }));
}

// The expected text depends on the machine that runs the test, so both outcomes are covered.
TEST_F(WindowServing, ALoopbackServerSaysItsQrCodeIsOfNoUseToAPhone)
{
    const QString warning = view->tab()->warningLabel->text();
    EXPECT_FALSE(view->tab()->warningLabel->isHidden());
    // Asks which address a phone could use if the server listened on every interface. A loopback
    // result means the machine has no network and the warning must say so; otherwise the warning
    // must name the address found.
    const QHostAddress forPhones = addressForPhones(QHostAddress(QHostAddress::Any));
    if (forPhones.isLoopback())
        EXPECT_TRUE(warning.contains(u"ネットワークにつながっていない")) << warning.toStdString();
    else
        EXPECT_TRUE(warning.contains(forPhones.toString())) << warning.toStdString();
}

// Revoking has to do three things: close the open page, empty the tab's list and remove the
// pairing from the server.
TEST_F(WindowServing, APairedPhoneIsListedAndRevokedFromTheTabAfterAQuestion)
{
    openBrowser();
    QTreeWidget *list = view->tab()->pairingList;
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Android");
    list->topLevelItem(0)->setSelected(true);
    // The answer is queued before the click because the click asks its question at once. The check
    // that follows makes sure exactly one question was put.
    dialogs.answers = { true };
    view->tab()->revokeButton->click();
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return browser->state() == QAbstractSocket::UnconnectedState; }, 5000))
        << "the revoked phone's page is closed";
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_TRUE(view->server().pairings().browsers().empty());
}

// The cookie comes from the first server and is shown to the second, so it can be accepted only if
// the pairing outlived the view that made it.
TEST_F(WindowServing, OnAChosenPortAPhonePairedBeforeReconnectsAfterARestart)
{
    // Listening on port 0 yields a free port number. The probe closes again so that the view can
    // listen on that same number.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    serve(port);
    EXPECT_TRUE(view->tab()->keptLabel->text().contains(u"起動し直しても"));
    const QByteArray cookie = pairedCookie();

    serve(port);
    openBrowser(cookie);
    EXPECT_EQ(messages.first()[u"type"].toString(), "hello");
    EXPECT_EQ(view->tab()->pairingList->topLevelItemCount(), 1);
    // Qt reports the file owner's rights and the current user's separately, and here both are the
    // same account. The exact comparison also fails if group or others have any right.
    EXPECT_EQ(QFile::permissions(pairingFileFor(form().dataFolder(), port)),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

// With port 0 a pairing is made but no pairing file may appear, and the tab's label has to say
// that pairings last for this run.
TEST_F(WindowServing, OnAPortTheSystemPicksPairingsLastTheRun)
{
    EXPECT_TRUE(view->tab()->keptLabel->text().contains(u"この実行の間だけ"));
    pairedCookie();
    EXPECT_FALSE(QFile::exists(pairingFileFor(form().dataFolder(), view->server().serverPort())));
}

// The phone view's messages leave through the event loop, which runs on while the voice
// speaks: the change reaches the browser while the window still speaks it.
TEST_F(WindowServing, AChangeReachesTheBrowserWhileTheWindowSpeaksIt)
{
    openBrowser();
    open();
    form().ui.speechCheck->setChecked(true);
    // An hour is far longer than the waits below, so speech still going on proves that the message
    // did not wait for it to end.
    voice->setSpeakingTime(std::chrono::hours(1));
    plc.setRelay(3, 1);
    form().fireMonitorTimer();
    ASSERT_TRUE(QTest::qWaitFor([this] { return voice->isSpeaking(); }, 5000));
    // Exactly one is expected: no relay was ON at the first cycle, so opening sent no changes of
    // its own.
    ASSERT_TRUE(QTest::qWaitFor([this] { return received(QStringLiteral("changes")).size() == 1; }, 5000));
    EXPECT_TRUE(voice->isSpeaking());
    const QJsonObject change
        = received(QStringLiteral("changes")).value(0)[u"changes"].toArray().last().toObject();
    EXPECT_EQ(change[u"relay"].toString(), "0003");
    EXPECT_EQ(change[u"state"].toString(), "ON");
    EXPECT_EQ(change[u"comment"].toString(), "非常停止");
    voice->release();
}

// The page's heartbeat moves with the window's: a beat after every cycle that read the
// PLC, none while the link is down.
TEST_F(WindowServing, BeatsWithTheWindowsHeartbeat)
{
    openBrowser();
    // The PLC has not been opened yet, so this cycle reads nothing and must send no beat.
    form().fireMonitorTimer();
    // A message that should not come cannot be waited for, so the loop gets a short time in which
    // a wrong one would show up.
    QTest::qWait(50);
    EXPECT_TRUE(received(QStringLiteral("beat")).isEmpty());

    // Counting starts after the cycle without a link, so the spy sees only cycles that follow the
    // opening.
    const QSignalSpy cycles(&form().run(), &Run::cycleCompleted);
    open();
    cycleWith(3, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received(QStringLiteral("beat")).size() == cycles.count(); }));
    // Two cycles ran, one in open() and one in cycleWith(). Without this check the equality above
    // would also pass at 0 == 0.
    EXPECT_GE(cycles.count(), 2);
}

// A device counts as checked once it has been seen ON and then OFF. Relay 0003 goes through both
// while 0004 stays still, so the count moves from 0 to 1 of 2 and 0004 alone remains unchecked.
TEST_F(WindowServing, TheChecklistComesWithItsCountAndTheDevicesStillUnchecked)
{
    form().commentTable().setCell(0, 2, QStringLiteral("0004"));
    form().commentTable().setCell(1, 2, QStringLiteral("原点センサ"));
    form().refreshIoList();
    openBrowser();
    const QJsonObject hello = messages.first()[u"checklist"].toObject();
    EXPECT_EQ(hello[u"checked"].toInt(), 0);
    EXPECT_EQ(hello[u"total"].toInt(), 2);
    EXPECT_EQ(hello[u"unchecked"].toArray().size(), 2);

    open();
    cycleWith(3, 1);
    cycleWith(3, 0);
    const QJsonObject checklist = received(QStringLiteral("checklist")).last()[u"checklist"].toObject();
    EXPECT_EQ(checklist[u"checked"].toInt(), 1);
    const QJsonArray unchecked = checklist[u"unchecked"].toArray();
    ASSERT_EQ(unchecked.size(), 1);
    EXPECT_EQ(unchecked[0][u"relay"].toString(), "0004");
    EXPECT_EQ(unchecked[0][u"comment"].toString(), "原点センサ");
    // The changes message carries the checklist count as well, so the count is tested in both
    // kinds of message.
    const QJsonObject off = received(QStringLiteral("changes")).last();
    EXPECT_EQ(off[u"changes"].toArray().last()[u"state"].toString(), "OFF");
    EXPECT_EQ(off[u"checklist"][u"checked"].toInt(), 1);
}

TEST_F(WindowServing, RelaysOnWhenTheRecordBeginsAreStartingStates)
{
    openBrowser();
    // Set before opening, so the first cycle finds the relay already ON. That is reported as
    // START_ON and not as a change to ON.
    plc.setRelay(3, 1);
    open();
    QTest::qWait(50);
    const QJsonObject start = received(QStringLiteral("changes")).value(0)[u"changes"][0].toObject();
    EXPECT_EQ(start[u"relay"].toString(), "0003");
    EXPECT_EQ(start[u"state"].toString(), "START_ON");
}

// A list that begins with its designer's header row: the header names no relay, so relay
// 0000's comment is its own row's wherever it shows. RD before the first change reads
// relay 0000 too.
TEST_F(WindowServing, RelayZeroOfAListWithAHeaderRowHasItsOwnCommentEverywhere)
{
    const QString own = QStringLiteral("非常停止PB (B接点)");
    CommentTable &table = form().commentTable();
    // Writes over the fixture's row for 0003 with header text, so relay 0000 in row 2 is the only
    // device left in the list.
    table.setCell(0, 1, QStringLiteral("デバイス"));
    table.setCell(1, 1, QStringLiteral("コメント"));
    table.setCell(0, 2, QStringLiteral("0000"));
    table.setCell(1, 2, own);
    form().refreshIoList();
    // The remote unit, answered from the run's state and table as on the serial line.
    struct RemoteUnit : RemoteAnswers {
        using RemoteAnswers::RemoteAnswers;
        void sendReply(const QByteArray &bytes) override { reply = bytes; }
        // Holds only the latest reply, so read it before the next command is handled.
        QByteArray reply;
    } remote { form().run().state(), table, form().remotePort(), {} };
    RemoteProtocol protocol { form().monitorState() };
    // The comment starts at byte 86, after 80 bytes of words and the six of a space, four digits
    // and a space. The last two bytes are cut off as the line's end, and the rest is converted
    // from the ANSI code page.
    const auto rdComment = [&] {
        protocol.handleLine(remote, "RD\r\n");
        QByteArray comment = remote.reply.mid(80 + 6); // the words, " 0000 "
        comment.chop(2);
        return fromAnsi(comment);
    };
    const QString rdAtStart = rdComment();

    openBrowser();
    open();
    form().ui.speechCheck->setChecked(true);
    form().ui.speakCommentCheck->setChecked(true);
    cycleWith(0, 1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return voice->texts().size() == 1; }, 5000));

    QString recorded;
    const HistoryRecord &record = form().history().record();
    // Only a change to ON counts, so a starting state of relay 0000 would not be taken. If there
    // is no such entry the string stays empty and the comparison below names the record as the
    // place that failed.
    for (std::size_t k = 0; k < record.size(); ++k)
        if (record.entry(k).relay == 0 && record.entry(k).change == Change::On)
            recorded = record.entry(k).comment;
    const auto phoned = [this] {
        for (const QJsonObject &message : received(QStringLiteral("changes")))
            for (const QJsonValue change : message[u"changes"].toArray())
                if (change[u"relay"].toString() == "0000" && change[u"state"].toString() == "ON")
                    return change[u"comment"].toString();
        return QStringLiteral("(none)");
    };
    (void)QTest::qWaitFor([&] { return phoned() != "(none)"; }, 5000);
    // "ゼロ ゼロ ゼロ ゼロ <comment>\r、オオン"
    const QString spoken = voice->texts().value(0).section(u'\r', 0, 0).section(u' ', 4);

    // RD appears twice because it was read once before any change and is read again now, after
    // relay 0000 has changed. The label tells which place showed a wrong comment.
    const std::pair<const char *, QString> places[] { { "display", form().ui.lastCommentEdit->text() },
        { "speech", spoken }, { "RD at start", rdAtStart }, { "RD", rdComment() }, { "record", recorded },
        { "phone", phoned() } };
    for (const auto &[place, comment] : places)
        EXPECT_EQ(comment, own) << place;
}

// A phone's marks go into the checklist under the name it gave once; a request of an
// unknown kind, with a field too many, for a device off the list or before the name is
// refused with its reason and changes nothing; one over 1 KiB closes the WebSocket, and a
// browser without the pairing cookie gets none.
TEST_F(WindowServing, APhoneMarksUnderItsNameAndAnythingElseIsRefused)
{
    listSecondDevice();
    openBrowser();
    EXPECT_EQ(messages.first()[u"name"].toString(), "") << "hello says the phone has no name yet";
    const Checklist &checklist = form().history().checklist();
    // The snapshot below must be taken from a loaded checklist. If loading ended later, the state
    // could differ although no request had changed it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checklist.loading(); }, 5000));
    const CheckState before = checklist.state();
    // The first is well formed and fails only for want of a name. The second carries a relay field
    // that a name request does not have, so it must not set the name either.
    const std::pair<QByteArray, const char *> refused[] {
        { R"({"type":"mark","relay":"0003","mark":"excluded"})", "先にこの端末の名前を入れてください" },
        { R"({"type":"name","name":"山田","relay":"0003"})", "メッセージの項目が違います" },
    };
    for (const auto &[request, reason] : refused)
        EXPECT_EQ(ask(request, QStringLiteral("refused"))[u"reason"].toString(), QString::fromUtf8(reason));

    // The spaces around the name are trimmed before it is kept and sent back.
    EXPECT_EQ(ask(R"({"type":"name","name":" 山田 "})", QStringLiteral("phone"))[u"name"].toString(), "山田");
    // With the name given, each of these has one thing wrong: a relay off the list, an extra who
    // field, an unknown mark, an unknown type, and a guide request for an unlisted relay.
    const std::pair<QByteArray, const char *> stillRefused[] {
        { R"({"type":"mark","relay":"0115","mark":"excluded"})", "0115 はチェックリストにありません" },
        { R"({"type":"mark","relay":"0003","mark":"excluded","who":"PC"})", "メッセージの項目が違います" },
        { R"({"type":"mark","relay":"0003","mark":"done"})", "知らない印です" },
        { R"({"type":"write","relay":"0003","value":"1"})", "知らない種類のメッセージです" },
        { R"({"type":"guide","relay":"0115"})", "0115 はチェックリストにありません" },
    };
    for (const auto &[request, reason] : stillRefused)
        EXPECT_EQ(ask(request, QStringLiteral("refused"))[u"reason"].toString(), QString::fromUtf8(reason));
    EXPECT_EQ(checklist.state(), before) << "nothing refused reached the check";

    const QJsonObject marked
        = ask(R"({"type":"mark","relay":"0004","mark":"failed","note":"配線逆"})", QStringLiteral("marked"));
    // Comparing the whole object also catches a field that should not be there.
    EXPECT_EQ(marked,
        (QJsonObject { { "type", "marked" }, { "relay", "0004" }, { "comment", "原点センサ" },
            { "mark", "failed" }, { "note", "配線逆" }, { "who", "山田" }, { "result", "NG" } }))
        << "the page is told what the checklist took";
    const DeviceMark &failed = checklist.state().device(4)->mark;
    EXPECT_EQ(failed.kind, MarkKind::Failed);
    EXPECT_EQ(failed.note, "配線逆");
    EXPECT_EQ(failed.who, "山田") << "recorded as the PC's marks are, under the phone's name";
    EXPECT_GT(failed.when, 0);
    // Relay 0004 has not moved in this test, so without its mark the result falls back to 未.
    EXPECT_EQ(ask(R"({"type":"mark","relay":"0004","mark":"cancel"})", QStringLiteral("marked"))[u"result"]
                  .toString(),
        "未");
    EXPECT_EQ(checklist.state().device(4)->mark.kind, MarkKind::None);

    // The text before the note takes 54 bytes and the closing quote and brace 2, so the request
    // has 1056 bytes, 32 over the limit. It is otherwise a valid mark for a listed relay from a
    // named phone, which leaves its size as the only ground for closing.
    const QByteArray oversized
        = R"({"type":"mark","relay":"0003","mark":"failed","note":")" + QByteArray(1000, 'x') + "\"}";
    ASSERT_GT(oversized.size(), 1024);
    browser->sendTextMessage(QString::fromUtf8(oversized));
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return browser->state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(checklist.state().device(3)->mark.kind, MarkKind::None);

    const QUrl url(view->url());
    // The origin and the cookie's name are the right ones and the value has the form of a token,
    // so only the absence of a pairing can turn it away.
    QWebSocket unpaired(QStringLiteral("http://127.0.0.1:%1").arg(url.port()));
    QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/live").arg(url.port())));
    request.setRawHeader("Cookie", view->server().cookieName() + "=0123456789abcdef0123456789abcdef");
    unpaired.open(request);
    (void)QTest::qWaitFor([&] { return unpaired.state() != QAbstractSocket::ConnectingState; }, 5000);
    EXPECT_NE(unpaired.state(), QAbstractSocket::ConnectedState)
        << "no WebSocket, so no request, without a pairing";
}

// 次の確認 from the phone: the awaited device reaches it with what it waits for; seen ON
// and OFF it is done, named once for the chime, and the next device comes up.
TEST_F(WindowServing, ThePhoneGuidesTheCheckAndHearsEachDeviceDone)
{
    listSecondDevice();
    openBrowser();
    open();
    EXPECT_TRUE(messages.first()[u"guide"][u"awaited"].isNull()) << "hello: no device awaited yet";
    // Without a relay in the request, the guide picks the next open device, here 0003 as the first
    // in the list.
    QJsonObject guide = ask(R"({"type":"next"})", QStringLiteral("guide"));
    EXPECT_EQ(guide[u"awaited"][u"relay"].toString(), "0003");
    EXPECT_EQ(guide[u"awaited"][u"comment"].toString(), "非常停止");
    EXPECT_EQ(guide[u"awaited"][u"waiting"].toString(), "ON");
    // ON is only half of the check: the device stays awaited and now waits for OFF.
    cycleWith(3, 1);
    EXPECT_EQ(received(QStringLiteral("guide")).last()[u"awaited"][u"waiting"].toString(), "OFF");
    // One guide message both reports 0003 as done and brings up 0004.
    cycleWith(3, 0);
    guide = received(QStringLiteral("guide")).last();
    EXPECT_EQ(guide[u"done"][u"relay"].toString(), "0003");
    EXPECT_EQ(guide[u"awaited"][u"relay"].toString(), "0004");
    EXPECT_EQ(guide[u"awaited"][u"waiting"].toString(), "ON");

    // A mark is refused until the phone has a name, so the name goes first.
    ask(R"({"type":"name","name":"山田"})", QStringLiteral("phone"));
    guide
        = ask(R"({"type":"mark","relay":"0004","mark":"onHold","note":"部品待ち"})", QStringLiteral("guide"));
    EXPECT_TRUE(guide[u"awaited"].isNull()) << "保留 passes the device over, and none is left";
    // Putting a device on hold does not complete it, so no done entry may come that would sound
    // the chime.
    EXPECT_FALSE(guide.contains(u"done"));
    EXPECT_EQ(guide[u"finished"].toObject(), (QJsonObject { { "failed", 0 }, { "onHold", 1 } }))
        << "the page says the check is through, with what remains";
    guide = ask(R"({"type":"guide","relay":"0004"})", QStringLiteral("guide"));
    EXPECT_EQ(guide[u"awaited"][u"relay"].toString(), "0004") << "a held device picked on the phone";
    EXPECT_FALSE(guide.contains(u"finished"));
    // Relay 0003 has already been seen ON and OFF, so the guide refuses to await it again.
    EXPECT_EQ(ask(R"({"type":"guide","relay":"0003"})", QStringLiteral("refused"))[u"reason"].toString(),
        "0003 は確認済みか対象外、NG です");
}

// A device that became 済 without being awaited (shorted to the awaited one) is among the
// devices done last, and the phone can mark it NG; the list of devices not 済 then shows it
// with its note, and the check through says what remains, even when the guide did not move.
TEST_F(WindowServing, ThePhoneMarksADoneDeviceNgAndSeesWhatRemains)
{
    listSecondDevice();
    openBrowser();
    open();
    ask(R"({"type":"name","name":"山田"})", QStringLiteral("phone"));
    ask(R"({"type":"next"})", QStringLiteral("guide"));
    plc.setRelay(4, 1); // the short: 0004 moves with the awaited 0003
    // Relay 0004 was set just before, so this one cycle sees both relays go ON. The next cycle
    // sees both go OFF, and both devices become 済.
    cycleWith(3, 1);
    plc.setRelay(4, 0);
    cycleWith(3, 0);
    QJsonObject checklist = received(QStringLiteral("checklist")).last()[u"checklist"].toObject();
    EXPECT_EQ(checklist[u"checked"].toInt(), 2);
    EXPECT_TRUE(checklist[u"unchecked"].toArray().isEmpty());
    EXPECT_EQ(checklist[u"done"].toArray().size(), 2);
    QJsonObject guide = received(QStringLiteral("guide")).last();
    EXPECT_EQ(guide[u"finished"].toObject(), (QJsonObject { { "failed", 0 }, { "onHold", 0 } }));

    const QJsonObject marked = ask(
        R"({"type":"mark","relay":"0004","mark":"failed","note":"0003 と短絡"})", QStringLiteral("marked"));
    EXPECT_EQ(marked[u"result"].toString(), "NG");
    (void)QTest::qWaitFor([&] { return received(QStringLiteral("guide")).last() != guide; }, 5000);
    guide = received(QStringLiteral("guide")).last();
    EXPECT_EQ(guide[u"finished"].toObject(), (QJsonObject { { "failed", 1 }, { "onHold", 0 } }))
        << "the counts follow a mark though the guide did not move";
    checklist = received(QStringLiteral("checklist")).last()[u"checklist"].toObject();
    // An entry not yet 済 carries its result and note, while a done entry has just the relay and
    // its comment.
    const QJsonObject failed { { "relay", "0004" }, { "comment", "原点センサ" }, { "result", "NG" },
        { "note", "0003 と短絡" } };
    EXPECT_EQ(checklist[u"unchecked"].toArray(), QJsonArray { failed });
    const QJsonObject done { { "relay", "0003" }, { "comment", "非常停止" } };
    EXPECT_EQ(checklist[u"done"].toArray(), QJsonArray { done });
}

// The phone's holder is offered the names the check knows: the PC's 確認者 and who marked
// from other phones; a name picked records the phone's marks as the same person.
TEST_F(WindowServing, ThePhonesHolderPicksANameTheCheckKnows)
{
    listSecondDevice();
    Checklist &checklist = form().history().checklist();
    // Marks are made directly on the checklist here, so it has to finish loading first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checklist.loading(); }, 5000));
    // The mark is made under the PC's name before the browser opens, so the name must already be
    // in the hello.
    const RelayNumber first[] { 3 };
    checklist.markRelays(first, MarkKind::OnHold, QStringLiteral("後で"), QStringLiteral("田中 一郎"));
    openBrowser();
    EXPECT_EQ(messages.first()[u"names"].toArray(), QJsonArray { "田中 一郎" });

    ask(R"({"type":"name","name":"山田"})", QStringLiteral("phone"));
    // The mark, and not the naming before it, is the request whose names message is awaited; by
    // then both people are listed.
    const QJsonObject names
        = ask(R"({"type":"mark","relay":"0004","mark":"excluded"})", QStringLiteral("names"));
    EXPECT_EQ(names[u"names"].toArray(), (QJsonArray { "田中 一郎", "山田" }))
        << "a name added is known from then";
    // Giving a name again replaces 山田 for this phone, and the next mark on 0004 is recorded under
    // the new one.
    ask(R"({"type":"name","name":"田中 一郎"})", QStringLiteral("phone"));
    ask(R"({"type":"mark","relay":"0004","mark":"failed"})", QStringLiteral("marked"));
    EXPECT_EQ(checklist.state().device(4)->mark.who, checklist.state().device(3)->mark.who)
        << "one person, one name on the sheet";
}

// Each change of whether the cycles read the PLC goes out within the cycle or the click that
// made it, before any further cycle; the hello says where things stand.
TEST_F(WindowServing, TheMonitorsStateReachesTheBrowserWithinTheCycleThatChangedIt)
{
    openBrowser();
    const QJsonObject hello = messages.first()[u"monitor"].toObject();
    EXPECT_EQ(hello[u"state"].toString(), "stopped");
    EXPECT_EQ(hello[u"reason"].toString(), notConnectedReason());

    // Gives an empty string until a monitor message has come, since the hello is of another type
    // and is not counted.
    const auto lastState = [this] {
        const QList<QJsonObject> said = received(QStringLiteral("monitor"));
        return said.isEmpty() ? QString() : said.last()[u"monitor"][u"state"].toString();
    };
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastState() == "monitoring"; }, 5000));
    EXPECT_EQ(received(QStringLiteral("monitor")).last()[u"monitor"][u"text"].toString(), "監視中");

    // Makes the next read fail, so the following cycle stops the monitoring. The dialog on the PC
    // and the message to the browser must give the same reason.
    plc.failReadNumber(1);
    form().fireMonitorTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastState() == "stopped"; }, 5000));
    const QJsonObject stopped = received(QStringLiteral("monitor")).last()[u"monitor"].toObject();
    EXPECT_EQ(stopped[u"text"].toString(), "停止");
    ASSERT_EQ(dialogs.information.size(), 1);
    EXPECT_TRUE(dialogs.information[0].endsWith(stopped[u"reason"].toString()));

    // With reconnecting switched on, a dropped link must lead to the reconnecting state and not to
    // a stop.
    form().setReconnect(true);
    form().ui.openButton->click();
    form().fireMonitorTimer();
    plc.dropLink();
    form().fireMonitorTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastState() == "reconnecting"; }, 5000));
    EXPECT_EQ(received(QStringLiteral("monitor")).last()[u"monitor"][u"text"].toString(), "再接続中");
    EXPECT_EQ(received(QStringLiteral("monitor")).size(), 4) << "監視中, 停止, 監視中, 再接続中, each once";
}

// Which relays the cycles watch: the window at the head device, and the listed relays as a
// count and ranges, sent again when either changes.
TEST_F(WindowServing, TheBrowserKnowsWhichRelaysAreWatched)
{
    // Rows 0 to 5: row 1 keeps the fixture's 0003 and rows 2 to 5 take the four devices below,
    // which gives five listed relays.
    form().commentTable().setRowCount(6);
    for (const auto &[row, device] :
        { std::pair { 2, "0004" }, { 3, "0015" }, { 4, "0100" }, { 5, "1203" } }) {
        form().commentTable().setCell(0, row, QString::fromLatin1(device));
        form().commentTable().setCell(1, row, QStringLiteral("センサ"));
    }
    form().refreshIoList();
    openBrowser();
    const QJsonObject hello = messages.first()[u"watched"].toObject();
    EXPECT_EQ(hello[u"window"].toString(), "0000-0915");
    EXPECT_EQ(hello[u"listed"].toInt(), 5);
    // The last two digits run from 00 to 15, so 0100 directly follows 0015 and the two form one
    // range. 0003 and 0004 are neighbours as well, and 1203 stands alone.
    EXPECT_EQ(hello[u"ranges"].toArray(), (QJsonArray { "0003-0004", "0015-0100", "1203" }));
    EXPECT_EQ(hello[u"more"].toInt(), 0);

    // The window moves up by its own length, ten groups of 16 relays, from 0000-0915 to 1000-1915.
    // The listed relays do not change, so only the window is checked.
    form().ui.headUpSmallButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received(QStringLiteral("watched")).isEmpty(); }, 5000));
    EXPECT_EQ(received(QStringLiteral("watched")).last()[u"watched"][u"window"].toString(), "1000-1915");
}

// The PC's switch in the phone tab: not without the inspector's name; on, every phone is
// told and the tab's caption is red from every tab; a phone's hold reaches the PLC, and the
// output returns when the page goes.
TEST_F(WindowServing, OutputsAreSwitchedFromThePhoneOnlyOnceThePcEnablesThem)
{
    form().refreshIoList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form().history().checklist().loading(); }, 5000));
    open();
    openBrowser();
    ask(R"({"type":"name","name":"山田"})", QStringLiteral("phone"));
    // The same request is sent before and after the switch, so the PC's switch decides the
    // different outcome.
    const QByteArray hold = R"({"type":"output","relay":"0003","action":"hold"})";
    EXPECT_EQ(
        ask(hold, QStringLiteral("refused"))[u"reason"].toString(), "出力テストは PC で有効にされていません");

    auto *pane = form().findChild<OutputTestsPane *>();
    ASSERT_NE(pane, nullptr);
    pane->rangesEdit->setText(QStringLiteral("0003"));
    // With the name empty, the click must leave the outputs disabled and ask for the name.
    pane->inspectorEdit->clear();
    pane->switchButton->click();
    EXPECT_EQ(pane->stateLabel->text(), "確認者の名前を入れてください");
    pane->inspectorEdit->setText(QStringLiteral("検査員"));
    pane->switchButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received(QStringLiteral("outputs")).isEmpty(); }, 5000));
    const QJsonObject outputs = received(QStringLiteral("outputs")).last();
    EXPECT_TRUE(outputs[u"enabled"].toBool());
    EXPECT_EQ(outputs[u"inspector"].toString(), "検査員");
    EXPECT_EQ(outputs[u"outputs"].toArray(), QJsonArray { QStringLiteral("0003") });
    auto *tabs = form().findChild<QTabWidget *>();
    const int tab = tabs->indexOf(view->tab());
    EXPECT_EQ(tabs->tabText(tab), " スマホ表示 【出力テスト有効: 検査員】");
    EXPECT_EQ(tabs->tabBar()->tabTextColor(tab), QColor(0xc0, 0, 0));

    EXPECT_EQ(ask(hold, QStringLiteral("output"))[u"state"].toString(), "ON");
    // The write goes over the link, so the simulator's relay is read only after the link has
    // finished its work.
    test::waitForLink(form().run().link());
    EXPECT_EQ(plc.relay(3), 1);
    // Taken before closing, so the last check shows that the closed page was sent nothing more
    // while its output was switched back.
    const qsizetype before = messages.size();
    browser->close();
    // Nobody sent a release: the loss of the page alone must end the test, and the relay goes back
    // to 0 once the link has carried that out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form().run().outputTests().testing(); }, 5000));
    test::waitForLink(form().run().link());
    EXPECT_EQ(plc.relay(3), 0);
    EXPECT_EQ(messages.size(), before);

    // The same button switches the outputs off again, and the caption loses the inspector's name.
    pane->switchButton->click();
    EXPECT_FALSE(form().run().outputTests().enabled());
    EXPECT_EQ(tabs->tabText(tab), " スマホ表示");
}

} // namespace
} // namespace orvanel
