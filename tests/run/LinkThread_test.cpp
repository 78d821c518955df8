#include "core/Errors.h"
#include "plc/SimulatedPlc.h"
#include "run/LinkThread.h"
#include "support/LinkWaits.h"

#include <QThread>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// A PLC whose connect hangs until its caller gives it up, as one behind a pulled cable.
class HangingPlc : public SimulatedPlc {
public:
    void connect() override
    {
        waitInSlices(
            [](int ms) {
                QThread::msleep(std::uint32_t(ms));
                return false;
            },
            QDeadlineTimer(QDeadlineTimer::Forever), interruption());
    }
};

TEST(LinkThread, JobsRunOnTheLinksThreadInOrderAndAnswerOnTheAskingOne)
{
    SimulatedPlc plc;
    LinkThread link(plc);
    QList<QThread *> jobThreads;
    QList<int> answers;
    for (int job = 0; job < 5; ++job)
        link.ask<int>(
            [&jobThreads, job](PlcAccess &) {
                jobThreads << QThread::currentThread();
                return job;
            },
            [&answers](const LinkAnswer<int> &answer) {
                EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                answers << answer.value;
            });
    EXPECT_TRUE(link.busy());
    test::waitForLink(link);
    EXPECT_EQ(answers, (QList<int> { 0, 1, 2, 3, 4 }));
    ASSERT_EQ(jobThreads.size(), 5);
    EXPECT_NE(jobThreads.first(), QThread::currentThread());
    EXPECT_EQ(jobThreads.count(jobThreads.first()), 5);
}

// What the PLC throws comes back with the answer; the link goes on with the next job.
TEST(LinkThread, AFailingCallAnswersWithWhatItThrew)
{
    SimulatedPlc plc;
    LinkThread link(plc);
    std::exception_ptr failure;
    bool nextRan = false;
    link.ask<int>(
        [](PlcAccess &plc) { return plc.readDevice(DeviceKind::Relay, RelayAddress::fromText(u"0500")); },
        [&](const LinkAnswer<int> &answer) { failure = answer.failure; });
    link.ask<bool>(
        [](PlcAccess &) { return true; }, [&](const LinkAnswer<bool> &answer) { nextRan = answer.value; });
    test::waitForLink(link);
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), PlcError) << "not linked";
    EXPECT_TRUE(nextRan);
}

// CLOSE interrupts what was asked before it, not what comes after: the next OPEN waits as
// usual.
TEST(LinkThread, AnInterruptEndsTheWaitsOfTheJobsAskedBeforeIt)
{
    HangingPlc plc;
    LinkThread link(plc);
    QList<QString> outcomes;
    const auto connect = [&] {
        link.ask<bool>(
            [](PlcAccess &plc) {
                plc.connect();
                return true;
            },
            [&](const LinkAnswer<bool> &answer) {
                try {
                    if (answer.failure)
                        std::rethrow_exception(answer.failure);
                    outcomes << QStringLiteral("connected");
                } catch (const PlcInterrupted &) {
                    outcomes << QStringLiteral("interrupted");
                }
            });
    };
    connect();
    connect();
    link.interrupt();
    test::waitForLink(link);
    EXPECT_EQ(outcomes, (QList<QString> { "interrupted", "interrupted" }));

    connect();
    QThread::msleep(100);
    QCoreApplication::sendPostedEvents(&link, QEvent::MetaCall);
    EXPECT_TRUE(link.busy()) << "a connect asked after the interrupt still waits";
    link.interrupt();
    test::waitForLink(link);
    EXPECT_EQ(outcomes.size(), 3);
}

// The end gives up what hangs, runs the last job and ends the thread; answers that come
// after are dropped.
TEST(LinkThread, TheEndInterruptsRunsTheLastJobAndDropsTheAnswers)
{
    HangingPlc plc;
    LinkThread link(plc);
    bool answered = false;
    link.ask<bool>(
        [](PlcAccess &plc) {
            plc.connect();
            return true;
        },
        [&](const LinkAnswer<bool> &) { answered = true; });
    bool lastRan = false;
    link.end([&](PlcAccess &) { lastRan = true; });
    EXPECT_TRUE(lastRan);
    EXPECT_FALSE(link.busy());
    QCoreApplication::sendPostedEvents(&link, QEvent::MetaCall);
    EXPECT_FALSE(answered);
}

} // namespace
} // namespace orvanel
