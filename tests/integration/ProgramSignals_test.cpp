// The real program sent SIGTERM, SIGINT or SIGHUP while its start-up question is open: it
// ends within a second as after a close (exit status 0) and writes its settings, or names
// why it cannot.
#include "support/ProgramProcess.h"
#include "support/TempFiles.h"

#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

using ::testing::HasSubstr;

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

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignalsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
    [](const ::testing::TestParamInfo<int> &info) { return std::string(sigabbrev_np(info.param)); });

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
