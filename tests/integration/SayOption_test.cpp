#include "support/PythonCodec.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

// The real program on a machine without a display: --say must not reach for the window
// system.
struct ProgramRun {
    int exitStatus = -1;
    QByteArray out;
    QByteArray err;
};

ProgramRun runOrvanel(const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QString::fromLatin1(name));
    QProcess orvanel;
    orvanel.setProcessEnvironment(environment);
    orvanel.start(QStringLiteral(ORVANEL_PATH), arguments);
    ProgramRun run;
    if (!orvanel.waitForFinished(60000))
        return run;
    run.exitStatus = orvanel.exitStatus() == QProcess::NormalExit ? orvanel.exitCode() : -1;
    run.out = orvanel.readAllStandardOutput();
    run.err = orvanel.readAllStandardError();
    return run;
}

TEST(SayOption, WritesTheSpokenCommentIntoAWavFileWithoutADisplay)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString wav = folder.filePath("say.wav");
    const ProgramRun run = runOrvanel(
        { QStringLiteral("--say"), QStringLiteral("搬送ＣＶ開端"), QStringLiteral("--wav"), wav });
    EXPECT_EQ(run.exitStatus, 0) << run.err.toStdString();
    // 開端 カイタン from the shop-floor dictionary, which the program finds beside itself.
    EXPECT_EQ(QString::fromUtf8(run.out), QStringLiteral("ハンソー コンベア カイタン\n"));

    // Python's reader of WAV files takes it: mono 16-bit, a second or two.
    const QByteArray facts = test::runPython(QStringLiteral("import sys, wave\n"
                                                            "w = wave.open(sys.argv[1])\n"
                                                            "print(w.getnchannels(), w.getsampwidth(), "
                                                            "round(w.getnframes() / w.getframerate()))"),
        {}, { wav });
    const QList<QByteArray> fields = facts.trimmed().split(' ');
    ASSERT_EQ(fields.size(), 3) << facts.toStdString();
    EXPECT_EQ(fields[0], "1");
    EXPECT_EQ(fields[1], "2");
    EXPECT_GE(fields[2].toInt(), 1);
    EXPECT_LE(fields[2].toInt(), 3);
}

// The phonemes the voice said, from the speech log: its rules alone would say 完了 as
// "kanrya-o" (känɽʲäo̞o̞) and a long vowel written ウ as a separate u.
TEST(SayOption, TheVoiceSaysWhatTheReadingSays)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const ProgramRun run = runOrvanel({ QStringLiteral("--log"), QStringLiteral("--say"),
        QStringLiteral("原点復帰完了"), QStringLiteral("--wav"), folder.filePath("say.wav") });
    ASSERT_EQ(run.exitStatus, 0) << run.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(run.out), QStringLiteral("ゲンテンフッキカンリョー\n"));
    const QRegularExpressionMatch said
        = QRegularExpression(QStringLiteral("orvanel.speech: said (.*)")).match(QString::fromUtf8(run.err));
    ASSERT_TRUE(said.hasMatch()) << run.err.toStdString();
    const QString phonemes = said.captured(1);
    EXPECT_FALSE(phonemes.contains(QRegularExpression(QStringLiteral("ɽʲˈ?ä(o̞|ɯᵝ)"))))
        << phonemes.toStdString();
    EXPECT_FALSE(phonemes.contains(QStringLiteral("o̞ɯᵝ"))) << phonemes.toStdString();
    EXPECT_TRUE(phonemes.endsWith(QStringLiteral("ɽʲˈo̞o̞"))) << "a long o: " << phonemes.toStdString();
}

TEST(SayOption, AFileThatCannotBeWrittenEndsWithOneAndAMessage)
{
    const ProgramRun run = runOrvanel({ QStringLiteral("--say"), QStringLiteral("起動"),
        QStringLiteral("--wav"), QStringLiteral("/nonexistent/folder/say.wav") });
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(QString::fromUtf8(run.err),
        QStringLiteral("/nonexistent/folder/say.wav に書き込めません: No such file or directory\n"));
}

} // namespace
} // namespace orvanel
