/*
 * Calls sayComment with Japanese texts and checks what a user of the command would get: the exit
 * status, the read text on the output stream, the reason on the error stream and the WAV file. The
 * fixture's say() gathers the first three into a Said, while the tests look at the file in the
 * temporary folder themselves. In the failures checked here the output stays empty.
 */
#include "app/SayCommand.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

struct Said {
    int exitStatus = 0;
    QString out;
    QString err;
};

class SayCommand : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    void TearDown() override
    {
        // Environment variables belong to the whole process. TearDown also runs after a failed
        // assertion, so the settings of one test cannot reach the next.
        qunsetenv("PULSE_SERVER");
        qunsetenv("ALSA_CONFIG_PATH");
    }

    Said say(const QString &text, const QString &wavFile)
    {
        Said said;
        QTextStream out(&said.out);
        QTextStream err(&said.err);
        said.exitStatus = sayComment(text, wavFile, out, err);
        return said;
    }

    QTemporaryDir folder;
};

TEST_F(SayCommand, PrintsTheReadTextAndWritesTheSound)
{
    const QString wav = folder.filePath("comment.wav");
    const Said said = say(QStringLiteral("安全扉閉LS"), wav);
    EXPECT_EQ(said.exitStatus, 0);
    EXPECT_EQ(said.out, QStringLiteral("アンゼントビラヘイ リミットスイッチ\n"));
    EXPECT_TRUE(said.err.isEmpty());
    QFile file(wav);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(4) == "RIFF");
    EXPECT_GT(file.size(), 10000) << "half a second of sound at least";
}

TEST_F(SayCommand, AFileThatCannotBeWrittenEndsWithOneAndTheReason)
{
    // The folder "missing" is not created, so opening the file fails, and the system's text for
    // that ends the message.
    const QString wav = folder.filePath("missing/comment.wav");
    const Said said = say(QStringLiteral("起動"), wav);
    EXPECT_EQ(said.exitStatus, 1);
    EXPECT_TRUE(said.out.isEmpty());
    EXPECT_EQ(said.err, wav + QStringLiteral(" に書き込めません: No such file or directory\n"));
}

// No PulseAudio server and ALSA's default device a null one: the sound output cannot be
// opened, so the voice cannot be made.
TEST_F(SayCommand, WithoutASoundOutputEndsWithOneAndTheReason)
{
    qputenv("PULSE_SERVER", QFile::encodeName(folder.filePath("no-server")));
    QFile config(folder.filePath("asound.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("pcm.null { type null }\n");
    config.close();
    qputenv("ALSA_CONFIG_PATH", QFile::encodeName(config.fileName()));

    // With an empty file name the voice goes to the sound output instead of a file.
    const Said said = say(QStringLiteral("起動"), QString());
    EXPECT_EQ(said.exitStatus, 1);
    EXPECT_TRUE(said.out.isEmpty());
    EXPECT_TRUE(said.err.startsWith(QStringLiteral("音声出力"))) << said.err.toStdString();
}

} // namespace
} // namespace orvanel
