#include "speech/KanaReading.h"
#include "speech/SpeechStep.h"
#include "support/RecordingVoice.h"

#include <gtest/gtest.h>

namespace orvanel {
namespace {

// The speech step on its own, against a view that logs what is done to it.
class LoggingView : public SpeechView {
public:
    bool speechChecked() const override { return speech; }
    bool commentChecked() const override { return comment; }
    void repaintWindowAndGrid() override { log << "repaint"; }
    void processPendingEvents() override { log << "events"; }
    LastChangeTexts lastChange() const override
    {
        log << "read";
        return { QStringLiteral("0500"), commentText, QStringLiteral("ON") };
    }

    bool speech = true;
    bool comment = false;
    QString commentText;
    mutable QStringList log;
};

class SpeechStepConditions : public ::testing::TestWithParam<std::tuple<bool, bool, bool>> { };

TEST_P(SpeechStepConditions, RunsOnlyForAnEdgeWithSpeechOnAndAVoice)
{
    const auto [changed, speechOn, voiceReady] = GetParam();
    test::SpeechRecord record;
    test::RecordingVoice voice(record);
    LoggingView view;
    view.speech = speechOn;
    record.whileSpeaking = [&] { view.log << "speak"; };

    speakLastChange(changed, view, voiceReady ? &voice : nullptr);

    if (changed && speechOn && voiceReady) {
        EXPECT_EQ(view.log, QStringList({ "repaint", "events", "read", "speak" }));
        EXPECT_EQ(record.texts, QStringList { QStringLiteral("ゼロ ゴオ ゼロ ゼロ 、オオン") });
    } else {
        EXPECT_TRUE(view.log.isEmpty()) << "neither repaint nor event handling";
        EXPECT_TRUE(record.texts.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(AllCases, SpeechStepConditions,
    ::testing::Combine(::testing::Bool(), ::testing::Bool(), ::testing::Bool()));

// A voice that reads comments the way the Japanese voice does.
class ReadingVoice : public test::RecordingVoice {
public:
    using RecordingVoice::RecordingVoice;
    QString spokenComment(const QString &comment) const override { return reading_.toKana(comment); }

private:
    KanaReading reading_;
};

TEST(SpeechStepReading, ReadsOnlyTheCommentAndOnlyWhenItIsSpoken)
{
    test::SpeechRecord record;
    ReadingVoice voice(record);
    LoggingView view;
    view.commentText = QStringLiteral("搬送ＣＶ起動");
    view.comment = true;
    speakLastChange(true, view, &voice);
    view.comment = false;
    speakLastChange(true, view, &voice);
    EXPECT_EQ(record.texts,
        QStringList({ QStringLiteral("ゼロ ゴオ ゼロ ゼロ ハンソー コンベア キドー\r、オオン"),
            QStringLiteral("ゼロ ゴオ ゼロ ゼロ 、オオン") }));
}

// Read out whole, a long comment would hold the monitor cycle for minutes.
TEST(SpeechStep, SpeaksTheFirstHundredCharactersOfALongComment)
{
    test::SpeechRecord record;
    test::RecordingVoice voice(record);
    LoggingView view;
    view.comment = true;
    view.commentText = QString(99, u'長') + QStringLiteral("😀") + QString(100000, u'x');

    speakLastChange(true, view, &voice);
    EXPECT_EQ(record.texts,
        QStringList {
            QStringLiteral("ゼロ ゴオ ゼロ ゼロ ") + QString(99, u'長') + QStringLiteral("\r、オオン") });
}

} // namespace
} // namespace orvanel
