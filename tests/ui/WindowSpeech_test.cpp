#include "core/Errors.h"
#include "plc/SimulatedPlc.h"
#include "speech/VoiceHolder.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingVoice.h"
#include "support/TestWindow.h"
#include "ui/SpeechControls.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// The main window on a simulated PLC with a recording voice.
class WindowSpeech : public ::testing::Test {
protected:
    WindowSpeech()
    {
        setVoiceMaker([this] { return std::make_unique<test::RecordingVoice>(record); });
        plc.connect();
        form = std::make_unique<test::TestWindow>(plc, dialogs, folder.filePath("orvanel.ini"));
        form->ui.speechCheck->setChecked(true);
    }
    ~WindowSpeech() override
    {
        form.reset();
        releaseVoice();
        setVoiceMaker({});
    }

    // The speech step as a cycle that found an edge runs it.
    void speakDisplays(const QString &relay, const QString &state, const QString &comment, bool withComment)
    {
        form->ui.lastRelayEdit->setText(relay);
        form->ui.lastEdgeEdit->setText(state);
        form->ui.lastCommentEdit->setText(comment);
        form->ui.speakCommentCheck->setChecked(withComment);
        SpeechControls view(
            { form.get(), form->ui.monitorGrid, form->ui.speechCheck, form->ui.speakCommentCheck,
                form->ui.lastRelayEdit, form->ui.lastCommentEdit, form->ui.lastEdgeEdit });
        speakLastChange(true, view, readyVoice());
    }

    QTemporaryDir folder;
    test::RecordingDialogs dialogs;
    SimulatedPlc plc;
    test::SpeechRecord record;
    std::unique_ptr<test::TestWindow> form;
};

TEST_F(WindowSpeech, SpeaksTheLastChangeAsTheDisplaysShowIt)
{
    ASSERT_TRUE(GB_VoiceReady);
    const QString comment = QStringLiteral("搬送モーター起動");
    speakDisplays("0500", "ON", comment, false);
    speakDisplays("0500", "OFF", comment, false);
    speakDisplays("12015", "", comment, false);
    speakDisplays("0500", "ON", comment, true);
    speakDisplays("0500", "OFF", "", true);
    speakDisplays("0500", "on", "", false);
    EXPECT_EQ(record.texts,
        QStringList({
            QStringLiteral("ゼロ ゴオ ゼロ ゼロ 、オオン"),
            QStringLiteral("ゼロ ゴオ ゼロ ゼロ 、オフ"),
            QStringLiteral("イチ ニイ ゼロ イチ ゴオ 、オフ"),
            QStringLiteral("ゼロ ゴオ ゼロ ゼロ 搬送モーター起動\r、オオン"),
            QStringLiteral("ゼロ ゴオ ゼロ ゼロ \r、オフ"),
            QStringLiteral("ゼロ ゴオ ゼロ ゼロ 、オフ"),
        }));
}

TEST_F(WindowSpeech, SpeaksOnceTheCycleIsCompleteAndBeforeTheTimerRestarts)
{
    form->commentTable().setCell(0, 1, QStringLiteral("0003"));
    form->commentTable().setCell(1, 1, QStringLiteral("搬送モーター起動"));
    form->ui.speakCommentCheck->setChecked(true);
    plc.setRelay(3, 1);
    bool eventRan = false;
    QMetaObject::invokeMethod(
        form.get(), [&] { eventRan = true; }, Qt::QueuedConnection);
    MonitorState atSpeech;
    QString heartbeatAtSpeech;
    bool timerAtSpeech = true;
    bool eventRanBeforeSpeech = false;
    record.whileSpeaking = [&] {
        atSpeech = form->monitorState();
        heartbeatAtSpeech = form->ui.heartbeatMark->text();
        timerAtSpeech = form->ui.monitorTimer->isActive();
        eventRanBeforeSpeech = eventRan;
    };

    form->fireMonitorTimer();

    EXPECT_EQ(record.texts, QStringList { QStringLiteral("ゼロ ゼロ ゼロ サン 搬送モーター起動\r、オオン") });
    EXPECT_EQ(atSpeech.readWords[0], 0x0008);
    EXPECT_EQ(atSpeech.bits[3], 1);
    EXPECT_EQ(atSpeech.prevBits, atSpeech.bits);
    EXPECT_EQ(heartbeatAtSpeech, QStringLiteral("■"));
    EXPECT_TRUE(eventRanBeforeSpeech);
    EXPECT_FALSE(timerAtSpeech);
    EXPECT_TRUE(form->ui.monitorTimer->isActive());
    EXPECT_TRUE(dialogs.nothingShown());

    // No edge, nothing to say, and no waiting event is handled.
    eventRan = false;
    QMetaObject::invokeMethod(
        form.get(), [&] { eventRan = true; }, Qt::QueuedConnection);
    form->fireMonitorTimer();
    EXPECT_EQ(record.texts.size(), 1);
    EXPECT_FALSE(eventRan);
}

TEST_F(WindowSpeech, AHeadChangeWhileEventsRunLeavesTheCommentAndOff)
{
    form->commentTable().setCell(0, 1, QStringLiteral("0005"));
    form->commentTable().setCell(1, 1, QStringLiteral("非常停止"));
    form->ui.speakCommentCheck->setChecked(true);
    plc.setRelay(5, 1);
    // A remote "CF 1000" or a head button, handled in the middle of the cycle.
    QMetaObject::invokeMethod(
        form.get(), [&] { form->ui.headEdit->setText(QStringLiteral("1000")); }, Qt::QueuedConnection);

    form->fireMonitorTimer();

    EXPECT_EQ(record.texts, QStringList { QStringLiteral("非常停止\r、オフ") });
    EXPECT_TRUE(form->ui.lastRelayEdit->text().isEmpty());
}

TEST_F(WindowSpeech, NothingIsSpokenWithSpeechOffOrWithoutAVoice)
{
    plc.setRelay(3, 1);
    form->ui.speechCheck->setChecked(false);
    form->fireMonitorTimer();
    EXPECT_TRUE(record.texts.isEmpty());

    setVoiceMaker({});
    createVoice();
    ASSERT_FALSE(GB_VoiceReady);
    form->ui.speechCheck->setChecked(true);
    plc.setRelay(4, 1);
    form->fireMonitorTimer();
    EXPECT_TRUE(record.texts.isEmpty());
    EXPECT_TRUE(dialogs.nothingShown());
    EXPECT_TRUE(form->ui.monitorTimer->isActive());
}

TEST_F(WindowSpeech, AVoiceThatFailsEndsTheCycleWithTheInformationBox)
{
    record.fail = true;
    plc.setRelay(3, 1);
    form->fireMonitorTimer();
    EXPECT_EQ(dialogs.information,
        QStringList { QStringLiteral("SpeechError\r\n音声出力に書き込めません: Broken pipe") });
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_FALSE(form->ui.monitorTimer->isActive()) << "monitoring pauses until OPEN";
}

} // namespace
} // namespace orvanel
