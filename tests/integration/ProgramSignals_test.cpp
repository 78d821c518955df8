// The real program sent SIGTERM, SIGINT or SIGHUP while its start-up question is open, or
// while it speaks: it ends as after a close (exit status 0) and writes its settings, or
// names why it cannot.
#include "support/ProgramProcess.h"
#include "support/SocatPty.h"
#include "support/TempFiles.h"

#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr int kStartTimeMs = 30000;
constexpr int kEndTimeMs = 1000;

// A settings file that names an existing comment file, so that the program asks at start
// whether to load it again.
class ProgramSignalsTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        commentFile = program.folder() + QStringLiteral("/list.csv");
        test::writeBytes(commentFile, "0500,motor\r\n");
        settings
            = "[Ports]\nCOM1=/nonexistent/orvanel-port\n[Comment]\nFileName=" + commentFile.toUtf8() + "\n";
        test::writeBytes(program.settingsPath(), settings);
    }

    // Starts the program and signals it once the start-up question is open.
    void signalWhileTheQuestionIsOpen(int signal, rlim_t maxFileBytes = RLIM_INFINITY)
    {
        program.start(maxFileBytes);
        ASSERT_TRUE(program.waitForLog(QStringLiteral("を、読み込みますか？"), kStartTimeMs))
            << program.errorOutput().toStdString();
        program.sendSignal(signal);
    }

    test::ProgramProcess program;
    QString commentFile;
    QByteArray settings;
};

TEST_P(ProgramSignalsTest, EndsWithinASecondAndWritesTheSettings)
{
    const int signal = GetParam();
    signalWhileTheQuestionIsOpen(signal);
    ASSERT_TRUE(program.waitForEnd(kEndTimeMs)) << "still running after the signal";
    EXPECT_EQ(program.exitCode(), 0) << "cut off instead of ending as after a close";
    const QByteArray written = test::readBytes(program.settingsPath());
    EXPECT_THAT(written.toStdString(), HasSubstr("[COM]\nPortIndex=-1\n[ORVANEL]\nPLCIndex=0\n"));
    EXPECT_THAT(written.toStdString(), HasSubstr("FileName=" + commentFile.toStdString() + "\n"));
    EXPECT_EQ(test::readBytes(commentFile), "0500,motor\r\n");
}

std::string signalName(const ::testing::TestParamInfo<int> &info)
{
    return sigabbrev_np(info.param);
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignalsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP), signalName);

// The voice speaks on a thread of its own: a signal while it speaks an announcement that
// takes a second ends the run as after a close, before the announcement would have ended
// and without the deadline's cut. The voice is silenced, not waited for. (How fast:
// bench/SpeakingWindow_bench.)
class WhileSpeaking : public ::testing::TestWithParam<int> { };

TEST_P(WhileSpeaking, EndsAtOnceAndWritesTheSettings)
{
    const test::SocatPty remoteLine;
    ASSERT_TRUE(remoteLine.started());
    test::ProgramProcess program(QStringLiteral(ORVANEL_SPEAKING_PROGRAM_PATH));
    test::writeBytes(program.settingsPath(), "[Ports]\nCOM1=" + remoteLine.programEnd().toUtf8() + "\n");
    program.start();
    ASSERT_TRUE(program.waitForLog(QStringLiteral("speaking"), kStartTimeMs))
        << program.errorOutput().toStdString();
    program.sendSignal(GetParam());
    ASSERT_TRUE(program.waitForEnd(kEndTimeMs)) << "still running after the signal";
    EXPECT_EQ(program.exitCode(), 0) << "cut off instead of ending as after a close";
    EXPECT_THAT(test::readBytes(program.settingsPath()).toStdString(),
        HasSubstr("[COM]\nPortIndex=0\n[ORVANEL]\nPLCIndex=0\n"));
    EXPECT_THAT(program.errorOutput().toStdString(), Not(HasSubstr("ComPort Open Error")));
}

INSTANTIATE_TEST_SUITE_P(Signals, WhileSpeaking, ::testing::Values(SIGTERM, SIGINT, SIGHUP), signalName);

TEST_F(ProgramSignalsTest, SettingsThatCannotBeWrittenAreReportedWithoutHoldingTheEnd)
{
    signalWhileTheQuestionIsOpen(SIGTERM, rlim_t(settings.size()));
    ASSERT_TRUE(program.waitForEnd(kEndTimeMs)) << "still running after the signal";
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_THAT(program.errorOutput().toStdString(),
        HasSubstr(
            (program.settingsPath() + QStringLiteral(" に書き込めません: File too large")).toStdString()));
    EXPECT_EQ(test::readBytes(program.settingsPath()), settings);
}

} // namespace
} // namespace orvanel
