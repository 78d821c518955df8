#include "core/Errors.h"
#include "plc/SimulatedPlc.h"
#include "speech/Announcer.h"
#include "support/FakeVoice.h"
#include "support/RecordingDialogs.h"
#include "support/TestWindow.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace orvanel {
namespace {

using namespace std::chrono_literals;

// The main window on a simulated PLC with a fake voice on its own thread, speech on.
class WindowSpeech : public ::testing::Test {
protected:
    WindowSpeech()
    {
        plc.connect();
        form->ui.speechCheck->setChecked(true);
    }

    void setComment(const QString &device, const QString &comment)
    {
        form->commentTable().setCell(0, 1, device);
        form->commentTable().setCell(1, 1, comment);
    }

    // The speech step on a last change shown so.
    QString spokenFor(const QString &relay, const QString &state, const QString &comment, bool withComment)
    {
        struct Shown : SpeechView {
            LastChangeTexts texts;
            bool withComment;
            bool speechChecked() const override { return true; }
            bool commentChecked() const override { return withComment; }
            LastChangeTexts lastChange() const override { return texts; }
        };
        Shown shown;
        shown.texts = { relay, comment, state };
        shown.withComment = withComment;
        return announcementFor(lastChangeAnnouncement(shown), *voice);
    }

    bool waitUntilSpeaking() const
    {
        return QTest::qWaitFor([this] { return voice->isSpeaking(); }, 5000);
    }
    bool waitUntilTheTimerRuns() const
    {
        return QTest::qWaitFor([this] { return form->ui.monitorTimer->isActive(); }, 5000);
    }

    QTemporaryDir folder;
    test::RecordingDialogs dialogs;
    SimulatedPlc plc;
    test::FakeVoice *voice = new test::FakeVoice;
    Announcer announcer { std::unique_ptr<Voice>(voice) };
    std::unique_ptr<test::TestWindow> form
        = std::make_unique<test::TestWindow>(plc, dialogs, announcer, folder.filePath("orvanel.ini"));
};

TEST_F(WindowSpeech, SpeaksTheLastChangeAsTheDisplaysShowIt)
{
    const QString comment = QStringLiteral("搬送モーター起動");
    EXPECT_EQ(spokenFor("0500", "ON", comment, false), QStringLiteral("ゼロ ゴオ ゼロ ゼロ 、オオン"));
    EXPECT_EQ(spokenFor("0500", "OFF", comment, false), QStringLiteral("ゼロ ゴオ ゼロ ゼロ 、オフ"));
    EXPECT_EQ(spokenFor("12015", "", comment, false), QStringLiteral("イチ ニイ ゼロ イチ ゴオ 、オフ"));
    EXPECT_EQ(spokenFor("0500", "ON", comment, true),
        QStringLiteral("ゼロ ゴオ ゼロ ゼロ 搬送モーター起動\r、オオン"));
    EXPECT_EQ(spokenFor("0500", "OFF", "", true), QStringLiteral("ゼロ ゴオ ゼロ ゼロ \r、オフ"));
    EXPECT_EQ(spokenFor("0500", "on", "", false), QStringLiteral("ゼロ ゴオ ゼロ ゼロ 、オフ"));
}

// The voice speaks once the cycle is complete and the events that waited have run; the
// monitor timer stays stopped until it has finished.
TEST_F(WindowSpeech, SpeaksOnceTheCycleIsCompleteAndRestartsTheTimerWhenDone)
{
    setComment(QStringLiteral("0003"), QStringLiteral("搬送モーター起動"));
    form->ui.speakCommentCheck->setChecked(true);
    voice->setSpeakingTime(1h);
    plc.setRelay(3, 1);
    bool eventRan = false;
    QMetaObject::invokeMethod(
        form.get(), [&] { eventRan = true; }, Qt::QueuedConnection);

    form->fireMonitorTimer();
    ASSERT_TRUE(waitUntilSpeaking());
    EXPECT_TRUE(eventRan);
    EXPECT_EQ(
        voice->texts(), QStringList { QStringLiteral("ゼロ ゼロ ゼロ サン 搬送モーター起動\r、オオン") });
    EXPECT_EQ(form->monitorState().readWords[0], 0x0008);
    EXPECT_EQ(form->monitorState().prevBits, form->monitorState().bits);
    EXPECT_EQ(form->ui.heartbeatMark->text(), QStringLiteral("■"));
    EXPECT_FALSE(form->ui.monitorTimer->isActive());

    voice->release();
    EXPECT_TRUE(waitUntilTheTimerRuns());
    EXPECT_TRUE(dialogs.nothingShown());

    // No edge: nothing to say, and the timer runs at once.
    form->fireMonitorTimer();
    EXPECT_TRUE(form->ui.monitorTimer->isActive());
    EXPECT_EQ(voice->texts().size(), 1);
}

// A remote "CF 1000" or a head button, handled after the cycle and before the voice reads
// the last change: it is gone, comment and all, and "OFF" is what an empty edge says.
TEST_F(WindowSpeech, AHeadChangeWhileEventsRunClearsTheLastChangeAndLeavesOff)
{
    setComment(QStringLiteral("0005"), QStringLiteral("非常停止"));
    form->ui.speakCommentCheck->setChecked(true);
    plc.setRelay(5, 1);
    QMetaObject::invokeMethod(
        form.get(), [&] { form->ui.headEdit->setText(QStringLiteral("1000")); }, Qt::QueuedConnection);

    form->fireMonitorTimer();
    ASSERT_TRUE(waitUntilTheTimerRuns());
    EXPECT_EQ(voice->texts(), QStringList { QStringLiteral("\r、オフ") });
    EXPECT_TRUE(form->ui.lastRelayEdit->text().isEmpty());
    EXPECT_TRUE(form->ui.lastCommentEdit->text().isEmpty());
}

TEST_F(WindowSpeech, NothingIsSpokenWithSpeechOffOrWithoutAVoice)
{
    plc.setRelay(3, 1);
    form->ui.speechCheck->setChecked(false);
    form->fireMonitorTimer();
    EXPECT_TRUE(form->ui.monitorTimer->isActive());

    const test::TestWindow withoutVoice(plc, dialogs, folder.filePath("other.ini"));
    withoutVoice.ui.speechCheck->setChecked(true);
    plc.setRelay(4, 1);
    test::fireMonitorTimer(withoutVoice.ui);
    EXPECT_TRUE(withoutVoice.ui.monitorTimer->isActive());
    QTest::qWait(50);
    EXPECT_TRUE(voice->texts().isEmpty());
    EXPECT_TRUE(dialogs.nothingShown());
}

TEST_F(WindowSpeech, AVoiceThatFailsEndsTheCycleWithTheInformationBox)
{
    voice->setFailing(true);
    plc.setRelay(3, 1);
    form->fireMonitorTimer();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs.information.isEmpty(); }, 5000));
    EXPECT_EQ(dialogs.information,
        QStringList { QStringLiteral("SpeechError\r\n音声出力に書き込めません: Broken pipe") });
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_FALSE(form->ui.monitorTimer->isActive()) << "monitoring pauses until OPEN";
}

// The order of the original is kept without holding the window: while a voice that takes
// a second speaks, no cycle runs; the next one follows a period after it has finished.
TEST_F(WindowSpeech, TheNextCycleStartsOnlyAfterTheVoiceHasFinished)
{
    voice->setSpeakingTime(1s);
    std::vector<test::FakeVoice::Clock::time_point> cycles;
    QObject::connect(
        &form->run(), &Run::cycleCompleted, [&] { cycles.push_back(test::FakeVoice::Clock::now()); });
    form->ui.modelList->setCurrentIndex(0);
    form->ui.openButton->click();
    plc.setRelay(3, 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return cycles.size() >= 3; }, 10000));
    ASSERT_EQ(voice->texts().size(), 1);
    const auto started = voice->started();
    const auto ended = voice->ended();
    EXPECT_GE(ended - started, 1s);
    EXPECT_LE(cycles[0], started) << "the cycle that found the edge";
    EXPECT_GE(cycles[1], ended + 200ms) << "the next one, a period after the voice finished";
}

} // namespace
} // namespace orvanel
