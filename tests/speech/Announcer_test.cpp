/*
 * Runs the Announcer with a fake voice and watches its finished signal, which carries a null
 * exception pointer on success and the voice's exception on failure. The voice works on another
 * thread, so the tests wait for the signal before they look at what was said.
 */
#include "core/Errors.h"
#include "speech/Announcer.h"
#include "support/FakeVoice.h"

#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

using namespace std::chrono_literals;

const Announcement kLastChange { { QStringLiteral("0003"), QStringLiteral("非常停止"), QStringLiteral("ON") },
    true };

// The announcer and a handle on its voice.
struct Speaking {
    Speaking()
        : voice(new test::FakeVoice)
        , announcer(std::unique_ptr<Voice>(voice))
    {
    }

    // Owned by the announcer and valid only as long as it lives. It is declared first because the
    // announcer's initializer takes the pointer from it.
    test::FakeVoice *voice;
    Announcer announcer;
};

TEST(Announcer, SpeaksOnAThreadOfItsOwnAndSaysWhenItIsDone)
{
    Speaking speaking;
    const QThread *voiceThread = nullptr;
    speaking.voice->onStart = [&] { voiceThread = QThread::currentThread(); };
    QSignalSpy finished(&speaking.announcer, &Announcer::finished);
    speaking.announcer.announce(kLastChange);
    ASSERT_TRUE(finished.wait(5000));
    // The address is spoken digit by digit, 0003 as three times ゼロ and then サン, followed by the
    // comment and the state.
    EXPECT_EQ(
        speaking.voice->texts(), QStringList { QStringLiteral("ゼロ ゼロ ゼロ サン 非常停止\r、オオン") });
    EXPECT_NE(voiceThread, nullptr);
    EXPECT_NE(voiceThread, QThread::currentThread());
    EXPECT_FALSE(finished.first().first().value<std::exception_ptr>());
}

TEST(Announcer, AVoiceThatFailsIsReportedWithItsError)
{
    Speaking speaking;
    speaking.voice->setFailing(true);
    QSignalSpy finished(&speaking.announcer, &Announcer::finished);
    speaking.announcer.announce(kLastChange);
    ASSERT_TRUE(finished.wait(5000));
    const auto failure = finished.first().first().value<std::exception_ptr>();
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), SpeechError);
}

// The end of the program never waits for an announcement: the voice is silenced.
TEST(Announcer, EndingSilencesTheVoiceInTheMiddleOfAnAnnouncement)
{
    auto speaking = std::make_unique<Speaking>();
    speaking->voice->setSpeakingTime(1h);
    speaking->announcer.announce(kLastChange);
    // Without this wait the announcer could be destroyed before the voice had started, and the
    // test would not cover an interruption.
    while (!speaking->voice->isSpeaking())
        QThread::msleep(1);
    speaking.reset();
    SUCCEED() << "ended without waiting for the hour";
}

TEST(Announcer, WithoutAVoiceSaysNothing)
{
    Announcer silent;
    EXPECT_FALSE(silent.hasVoice());
    QSignalSpy finished(&silent, &Announcer::finished);
    silent.announce(kLastChange);
    // A passing run waits the full 50 ms, since only the timeout shows that no signal came.
    EXPECT_FALSE(finished.wait(50));
}

} // namespace
} // namespace orvanel
