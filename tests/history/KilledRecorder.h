#pragma once

#include <QProcess>
#include <QString>
#include <csignal>
#include <gtest/gtest.h>

namespace orvanel::test {

// Runs the recording child (tests/history/RecordingChild.cpp) on the folder until it has
// reported at least `cycles` cycles complete, then kills it without warning. Gives the
// number of cycles it reported.
inline long killRecorderAfter(const QString &folder, long cycles)
{
    QProcess child;
    child.start(QStringLiteral(ORVANEL_RECORDING_CHILD), { folder });
    EXPECT_TRUE(child.waitForStarted(5000));
    QByteArray output;
    long completed = 0;
    while (completed < cycles && child.waitForReadyRead(5000)) {
        output += child.readAllStandardOutput();
        completed = output.count("\n");
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    EXPECT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    return completed;
}

} // namespace orvanel::test
