#include "app/CommandLine.h"

#include <QTextStream>
#include <gtest/gtest.h>

namespace orvanel {
namespace {

struct ReadLine {
    CommandLine result;
    QString out;
    QString err;
};

ReadLine read(const QStringList &arguments)
{
    ReadLine line;
    QTextStream out(&line.out);
    QTextStream err(&line.err);
    line.result = readCommandLine(QStringList { QStringLiteral("orvanel") } + arguments, out, err);
    return line;
}

TEST(CommandLine, WithoutArgumentsTheWindowRunsQuietly)
{
    const ReadLine line = read({});
    ASSERT_TRUE(line.result.options);
    EXPECT_FALSE(line.result.options->log);
    EXPECT_TRUE(line.out.isEmpty());
    EXPECT_TRUE(line.err.isEmpty());
}

TEST(CommandLine, LogTurnsLoggingOn)
{
    const ReadLine line = read({ QStringLiteral("--log") });
    ASSERT_TRUE(line.result.options);
    EXPECT_TRUE(line.result.options->log);
}

TEST(CommandLine, HelpAndVersionPrintAndEndTheRunWithZero)
{
    const ReadLine help = read({ QStringLiteral("--help") });
    EXPECT_FALSE(help.result.options);
    EXPECT_EQ(help.result.exitStatus, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--log"))) << help.out.toStdString();

    const ReadLine version = read({ QStringLiteral("--version") });
    EXPECT_FALSE(version.result.options);
    EXPECT_EQ(version.result.exitStatus, 0);
    EXPECT_FALSE(version.out.isEmpty());
}

TEST(CommandLine, SayTakesTheTextAndWavTheFile)
{
    const ReadLine window = read({});
    ASSERT_TRUE(window.result.options);
    EXPECT_FALSE(window.result.options->say) << "without --say the window opens";

    const ReadLine say = read({ QStringLiteral("--say"), QStringLiteral("搬送ＣＶ起動") });
    ASSERT_TRUE(say.result.options);
    EXPECT_EQ(say.result.options->say, QStringLiteral("搬送ＣＶ起動"));
    EXPECT_TRUE(say.result.options->wavFile.isEmpty());

    const ReadLine wav = read({ QStringLiteral("--wav=out.wav"), QStringLiteral("--say"), QString() });
    ASSERT_TRUE(wav.result.options);
    EXPECT_EQ(wav.result.options->say, QString());
    EXPECT_EQ(wav.result.options->wavFile, QStringLiteral("out.wav"));

    const ReadLine help = read({ QStringLiteral("--help") });
    EXPECT_TRUE(help.out.contains(QStringLiteral("--say <text>"))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("--wav <file>"))) << help.out.toStdString();
}

TEST(CommandLine, WavWithoutSayEndsWithTwoAndAReason)
{
    const ReadLine line = read({ QStringLiteral("--wav"), QStringLiteral("out.wav") });
    EXPECT_FALSE(line.result.options);
    EXPECT_EQ(line.result.exitStatus, 2);
    EXPECT_TRUE(line.err.startsWith(QStringLiteral("--wav needs --say."))) << line.err.toStdString();
}

TEST(CommandLine, VersionNamesTheLicence)
{
    const ReadLine version = read({ QStringLiteral("--version") });
    EXPECT_TRUE(version.out.contains(QStringLiteral("License GPL-3.0-or-later")))
        << version.out.toStdString();
    EXPECT_TRUE(version.out.contains(QStringLiteral("NO WARRANTY")));
}

TEST(CommandLine, WhatTheProgramDoesNotKnowEndsWithTwoAndAReason)
{
    for (const QString &argument : { QStringLiteral("--bogus"), QStringLiteral("file.csv") }) {
        const ReadLine line = read({ argument });
        EXPECT_FALSE(line.result.options);
        EXPECT_EQ(line.result.exitStatus, 2);
        EXPECT_TRUE(line.err.contains(QString(argument).remove(u'-'))) << line.err.toStdString();
        EXPECT_TRUE(line.out.isEmpty());
    }
}

} // namespace
} // namespace orvanel
