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
