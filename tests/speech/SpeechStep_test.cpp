#include "speech/KanaReading.h"
#include "speech/SpeechStep.h"
#include "support/FakeVoice.h"

#include <gtest/gtest.h>

namespace orvanel {
namespace {

// The window's displays and check boxes as the speech step reads them.
class FakeSpeechView : public SpeechView {
public:
    bool speechChecked() const override { return true; }
    bool commentChecked() const override { return comment; }
    LastChangeTexts lastChange() const override { return { QStringLiteral("0500"), commentText, state }; }

    bool comment = false;
    QString commentText;
    QString state = QStringLiteral("ON");
};

QString spokenFor(const SpeechView &view, const Voice &voice)
{
    return announcementFor(lastChangeAnnouncement(view), voice);
}

TEST(SpeechStep, AnnouncesTheLastChangeAsTheDisplaysShowIt)
{
    const test::FakeVoice voice;
    FakeSpeechView view;
    view.commentText = QStringLiteral("搬送モーター起動");
    EXPECT_EQ(spokenFor(view, voice), QStringLiteral("ゼロ ゴオ ゼロ ゼロ 、オオン"));
    view.comment = true;
    EXPECT_EQ(spokenFor(view, voice), QStringLiteral("ゼロ ゴオ ゼロ ゼロ 搬送モーター起動\r、オオン"));
    view.state = QStringLiteral("OFF");
    EXPECT_EQ(lastChangeAnnouncement(view).change.state, "OFF");
    EXPECT_TRUE(lastChangeAnnouncement(view).withComment);
}

// A voice that reads comments the way the Japanese voice does.
class ReadingVoice : public test::FakeVoice {
public:
    QString spokenComment(const QString &comment) const override
    {
        // Counts from a const method, hence the mutable field; the test uses it to see how often a
        // reading was asked for.
        ++readings;
        return reading_.toKana(comment);
    }

    mutable int readings = 0;

private:
    KanaReading reading_;
};

TEST(SpeechStepReading, ReadsOnlyTheCommentAndOnlyWhenItIsSpoken)
{
    const ReadingVoice voice;
    FakeSpeechView view;
    view.commentText = QStringLiteral("搬送ＣＶ起動");
    view.comment = true;
    EXPECT_EQ(
        spokenFor(view, voice), QStringLiteral("ゼロ ゴオ ゼロ ゼロ ハンソー コンベア キドー\r、オオン"));
    view.comment = false;
    EXPECT_EQ(spokenFor(view, voice), QStringLiteral("ゼロ ゴオ ゼロ ゼロ 、オオン"));
    // Two announcements, one reading: the second, with the comment unchecked, must not ask for
    // one.
    EXPECT_EQ(voice.readings, 1);
}

// Read out whole, a long comment would hold the voice for minutes.
TEST(SpeechStep, SpeaksTheFirstHundredCharactersOfALongComment)
{
    const test::FakeVoice voice;
    FakeSpeechView view;
    view.comment = true;
    // The emoji takes two UTF-16 units, the 100th and 101st. A plain cut at 100 would keep half of
    // it, so the expected text stops after the 99 characters before it.
    view.commentText = QString(99, u'長') + QStringLiteral("😀") + QString(100000, u'x');
    EXPECT_EQ(spokenFor(view, voice),
        QStringLiteral("ゼロ ゴオ ゼロ ゼロ ") + QString(99, u'長') + QStringLiteral("\r、オオン"));
}

} // namespace
} // namespace orvanel
