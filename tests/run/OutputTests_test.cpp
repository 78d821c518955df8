#include "history/CheckJournal.h"
#include "run/ConnectionView.h"
#include "support/RunOnSimulatedPlc.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

const QString kWho = QStringLiteral("山田");
constexpr OutputPage kPage = 7;

struct NoView : ConnectionView {
    QString portListText() const override { return {}; }
    std::int32_t selectedModelCode() const override { return -1; }
    void setPortListEnabled(bool) override { }
    void setModelListEnabled(bool) override { }
    void setMonitorTimerEnabled(bool) override { }
    void setLineDetectorEnabled(bool) override { }
};

// The run on the simulated PLC, monitoring a list of two valves' outputs and their inputs;
// output tests enabled by the inspector.
class OutputTestsTest : public test::RunOnSimulatedPlc {
protected:
    OutputTestsTest()
    {
        importList({ { "0500", "バルブ1 前進", "出力" }, { "0501", "ランプ", "OUT" },
            { "0001", "バルブ1 前進端", "入力" }, { "0002", "非常停止", "入力" } });
        cycle();
        EXPECT_EQ(run.state().linkStatus().kind, LinkStatus::Kind::Monitoring);
        EXPECT_TRUE(tests().enable(QStringLiteral("山田")));
    }

    void importList(const std::vector<std::array<const char *, 3>> &list)
    {
        std::vector<IoListRow> rows;
        std::vector<IoDetails> details;
        for (const auto &[device, comment, type] : list) {
            rows.push_back({ QString::fromUtf8(device), QString::fromUtf8(comment) });
            details.push_back({ QString::fromUtf8(type), {}, {}, {} });
        }
        run.history().checklist().importList(rows, details, ListImport {});
    }

    OutputTests &tests() { return run.outputTests(); }
    const std::vector<OutputWrite> &journal() { return run.history().checklist().state().outputWrites(); }

    // A monitor cycle, read and recorded.
    void cycle()
    {
        tick();
        settle();
    }
    void fire(const char *timer)
    {
        QMetaObject::invokeMethod(tests().findChild<QTimer *>(QString::fromLatin1(timer)), "timeout");
        test::waitForLink(run.link());
    }
};

// Held: ON in the PLC while kept alive, back to OFF when let go; journaled with who.
TEST_F(OutputTestsTest, AHeldOutputIsOnUntilReleased)
{
    const QSignalSpy reports(&tests(), &OutputTests::reported);
    EXPECT_EQ(tests().hold(500, kWho, kPage), "");
    settle();
    EXPECT_EQ(plc.relay(500), 1);
    EXPECT_EQ(tests().keepAlive(500, kPage), "");
    EXPECT_EQ(tests().release(500, kPage), "");
    settle();
    EXPECT_EQ(plc.relay(500), 0);

    ASSERT_EQ(journal().size(), 2U);
    EXPECT_EQ(journal()[0].action, OutputAction::HoldOn);
    EXPECT_EQ(journal()[1].action, OutputAction::Release);
    for (const OutputWrite &write : journal()) {
        EXPECT_EQ(write.relay, 500);
        EXPECT_EQ(write.who, kWho);
        EXPECT_FALSE(write.overridden());
    }
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[0][0].value<OutputReport>().on);
    EXPECT_FALSE(reports[1][0].value<OutputReport>().on);
}

// Whatever ends the hold (keep-alives stopping, the page going), the output returns to what
// it was before the test, which need not be OFF.
TEST_F(OutputTestsTest, AnOutputReturnsToItsStateBeforeWhenItsPageStopsOrGoes)
{
    tests().hold(500, kWho, kPage);
    settle();
    fire("outputReleaseTimer");
    EXPECT_EQ(plc.relay(500), 0);
    EXPECT_EQ(tests().keepAlive(500, kPage), "0500 は押されていません。もう一度押してください");

    plc.setRelay(501, 1);
    tests().hold(501, kWho, kPage);
    settle();
    tests().pageGone(kPage);
    settle();
    EXPECT_EQ(plc.relay(501), 1);
    EXPECT_EQ(journal().back().action, OutputAction::Release);
    EXPECT_EQ(journal().back().written, 1);
}

// Another page cannot keep alive or let go of an output it did not press.
TEST_F(OutputTestsTest, OnlyThePageThatHoldsAnOutputKeepsIt)
{
    tests().hold(500, kWho, kPage);
    settle();
    EXPECT_NE(tests().keepAlive(500, kPage + 1), "");
    tests().release(500, kPage + 1);
    tests().pageGone(kPage + 1);
    settle();
    EXPECT_EQ(plc.relay(500), 1);
}

TEST_F(OutputTestsTest, APulseIsOnForItsTimeThenReturns)
{
    EXPECT_EQ(tests().pulse(501, kWho, kPage), "");
    settle();
    EXPECT_EQ(plc.relay(501), 1);
    EXPECT_EQ(tests().findChild<QTimer *>(QStringLiteral("outputPulseTimer"))->interval(), 1000);
    tests().pageGone(kPage); // a pulse ends by itself
    settle();
    EXPECT_EQ(plc.relay(501), 1);
    fire("outputPulseTimer");
    EXPECT_EQ(plc.relay(501), 0);
    ASSERT_EQ(journal().size(), 2U);
    EXPECT_EQ(journal()[0].action, OutputAction::PulseOn);
    EXPECT_EQ(journal()[1].action, OutputAction::PulseEnd);
}

TEST_F(OutputTestsTest, WritesAreRefusedOutsideTheRules)
{
    EXPECT_EQ(tests().hold(1, kWho, kPage), "0001 は I/O リストの出力ではありません");
    EXPECT_EQ(tests().pulse(600, kWho, kPage), "0600 は I/O リストの出力ではありません");
    tests().hold(500, kWho, kPage);
    EXPECT_EQ(tests().pulse(501, kWho, kPage + 1), "0500 をテスト中です。一度に一つの出力だけです");
    EXPECT_EQ(tests().hold(500, kWho, kPage + 1), "0500 をテスト中です。一度に一つの出力だけです");
    tests().release(500, kPage);
    tests().disable(QStringLiteral("テスト"));
    EXPECT_EQ(tests().hold(500, kWho, kPage), "出力テストは PC で有効にされていません");
    EXPECT_FALSE(tests().enable(QStringLiteral("  ")));
    settle();
    EXPECT_EQ(plc.relay(500), 0);
    EXPECT_EQ(plc.relay(501), 0);
    EXPECT_EQ(plc.relay(1), 0);
}

// The program's own PLC program holds the output OFF: the phone is told so, and the
// journal keeps what was read back.
TEST_F(OutputTestsTest, AnOutputTheProgramOverwritesIsReported)
{
    plc.force(500, 0);
    const QSignalSpy reports(&tests(), &OutputTests::reported);
    tests().hold(500, kWho, kPage);
    settle();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0][0].value<OutputReport>().problem, "PLC プログラムが出力を上書きしています");
    EXPECT_TRUE(journal().front().overridden());
    EXPECT_EQ(journal().front().readBack, 0);
}

// The write sticks at first; the program writes it back at its next scan, which the second
// read finds.
TEST_F(OutputTestsTest, AnOutputOverwrittenAfterItsFirstReadBackIsReported)
{
    tests().hold(500, kWho, kPage);
    settle();
    plc.force(500, 0);
    const QSignalSpy reports(&tests(), &OutputTests::reported);
    fire("outputVerifyTimer");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0][0].value<OutputReport>().problem, "PLC プログラムが出力を上書きしています");
    EXPECT_EQ(journal().size(), 1U);
    EXPECT_TRUE(journal().front().overridden());
}

// An overwrite the second read finds keeps the inputs that answered the write before it.
TEST_F(OutputTestsTest, AnOverwriteFoundLaterKeepsTheInputsThatAnsweredBefore)
{
    tests().hold(500, kWho, kPage);
    settle();
    plc.setRelay(1, 1);
    cycle();
    plc.force(500, 0);
    fire("outputVerifyTimer");
    ASSERT_EQ(journal().size(), 1U);
    EXPECT_TRUE(journal().front().overridden());
    ASSERT_EQ(journal().front().feedback.size(), 1U);
    EXPECT_EQ(journal().front().feedback[0].relay, 1);
}

// A read that fails while the link stays up turns the tests off and still returns the
// output: nothing is left ON with no one to let it go.
TEST_F(OutputTestsTest, AFailedReadWithTheLinkUpReturnsTheOutput)
{
    tests().hold(500, kWho, kPage);
    settle();
    ASSERT_EQ(plc.relay(500), 1);
    plc.failReadNumber(1);
    fire("outputVerifyTimer");
    settle();
    EXPECT_FALSE(tests().enabled());
    EXPECT_EQ(plc.relay(500), 0);
}

// The listed inputs that change within 2 s of a write are its feedback; the output itself
// and unlisted relays are not.
TEST_F(OutputTestsTest, TheInputsThatChangeAfterAWriteAreItsFeedback)
{
    tests().hold(500, kWho, kPage);
    settle();
    plc.setRelay(1, 1);
    plc.setRelay(3, 1); // not listed
    cycle();
    tests().release(500, kPage);
    settle();
    plc.setRelay(1, 0);
    cycle();

    ASSERT_EQ(journal().size(), 2U);
    ASSERT_EQ(journal()[0].feedback.size(), 2U) << outputFeedbackText(journal()[0].feedback).toStdString();
    EXPECT_EQ(journal()[0].feedback[0].relay, 1);
    EXPECT_TRUE(journal()[0].feedback[0].on);
    EXPECT_FALSE(journal()[0].feedback[1].on);
    ASSERT_EQ(journal()[1].feedback.size(), 1U);
    EXPECT_FALSE(journal()[1].feedback[0].on);

    // As the journal keeps it, and reads it back.
    const CheckState &state = run.history().checklist().state();
    const std::optional<CheckRead> read = readCheckFile(compactedCheckFile(state));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->state.outputWrites(), state.outputWrites());
}

// CLOSE and the end return the output before the link goes; a failing link, an idle half
// hour and CLOSE each switch the tests off.
TEST_F(OutputTestsTest, TheTestsSwitchOffByThemselves)
{
    tests().hold(500, kWho, kPage);
    settle();
    NoView view;
    run.close(view);
    settle();
    EXPECT_EQ(plc.relay(500), 0);
    EXPECT_FALSE(tests().enabled());
    EXPECT_EQ(tests().offReason(), "CLOSE");

    plc.connect();
    cycle();
    tests().enable(QStringLiteral("山田"));
    fire("outputIdleTimer");
    EXPECT_FALSE(tests().enabled());

    tests().enable(QStringLiteral("山田"));
    tests().hold(500, kWho, kPage);
    settle();
    plc.failReadNumber(1);
    cycle();
    EXPECT_FALSE(tests().enabled());
    EXPECT_TRUE(tests().offReason().startsWith(QStringLiteral("PLC との通信に失敗しました")));
    EXPECT_EQ(plc.relay(500), 0);
    dialogs.information.clear();

    plc.connect();
    cycle();
    tests().enable(QStringLiteral("山田"));
    tests().hold(501, kWho, kPage);
    settle();
    run.end();
    EXPECT_EQ(plc.relay(501), 0);
    EXPECT_FALSE(tests().enabled());
}

// A list without a type column: the inspector's ranges say which listed devices are outputs.
TEST_F(OutputTestsTest, AListWithoutTypesTakesTheDeclaredRanges)
{
    importList({ { "0500", "バルブ1 前進", "" }, { "0001", "バルブ1 前進端", "" } });
    EXPECT_FALSE(tests().isOutput(500));
    tests().setDeclaredRanges(*outputRangesOf(QStringLiteral("0500-0515, 0700")));
    EXPECT_TRUE(tests().isOutput(500));
    EXPECT_FALSE(tests().isOutput(1));
    EXPECT_FALSE(tests().isOutput(700)); // not listed

    importList({ { "0500", "バルブ1 前進", "入力" }, { "0001", "バルブ1 前進端", "" } });
    EXPECT_FALSE(tests().isOutput(500)); // the type column rules where there is one
}

TEST(OutputTypes, TheListsWordsForAnOutput)
{
    for (const char *type : { "出力", "OUT", "out", "Ｙ", " Output " })
        EXPECT_TRUE(isOutputType(QString::fromUtf8(type))) << type;
    for (const char *type : { "入力", "IN", "X", "", "出力予定" })
        EXPECT_FALSE(isOutputType(QString::fromUtf8(type))) << type;
}

TEST(OutputTypes, RangesAsTyped)
{
    EXPECT_EQ(outputRangesText(*outputRangesOf(QStringLiteral("500-515、　0600"))), "0500-0515, 0600");
    EXPECT_TRUE(outputRangesOf(QString())->empty());
    for (const char *wrong : { "0515-0500", "DM100", "500-", "1-2-3" })
        EXPECT_FALSE(outputRangesOf(QString::fromUtf8(wrong))) << wrong;
}

} // namespace
} // namespace orvanel
