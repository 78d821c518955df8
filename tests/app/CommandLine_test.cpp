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

TEST(CommandLine, ServeTakesAPortAndAnOptionalAddress)
{
    EXPECT_FALSE(read({}).result.options->serve);
    const ReadLine port = read({ QStringLiteral("--serve"), QStringLiteral("8080") });
    ASSERT_TRUE(port.result.options);
    EXPECT_EQ(port.result.options->serve, (ServeAddress { QHostAddress(QHostAddress::Any), 8080 }));
    const ReadLine address = read({ QStringLiteral("--serve=127.0.0.1:0") });
    ASSERT_TRUE(address.result.options);
    EXPECT_EQ(address.result.options->serve, (ServeAddress { QHostAddress(QHostAddress::LocalHost), 0 }));
}

TEST(CommandLine, AServeAddressThatIsNoneEndsWithTwoAndAReason)
{
    for (const QString &value : { QStringLiteral("http"), QStringLiteral("plant-pc:80") }) {
        const ReadLine line = read({ QStringLiteral("--serve"), value });
        EXPECT_FALSE(line.result.options);
        EXPECT_EQ(line.result.exitStatus, 2);
        EXPECT_TRUE(line.err.contains(value)) << line.err.toStdString();
    }
    EXPECT_EQ(read({ QStringLiteral("--serve") }).result.exitStatus, 2) << "the value is missing";
}

} // namespace
} // namespace orvanel
