/*
 * Places a program in a scratch folder, starts it there with its own environment and limits, and
 * follows it through its standard error. The constructor places the file, start() launches it, and
 * the waits then drive QProcess, since no event loop is needed here. Output collects in
 * errorOutput_, so each search sees all that was written so far.
 */
#include "support/ProgramProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>
#include <unistd.h>

namespace orvanel::test {

ProgramProcess::ProgramProcess()
    : ProgramProcess(QStringLiteral(ORVANEL_PROGRAM_PATH))
{
}

ProgramProcess::ProgramProcess(const QString &original)
{
    // The file name is kept because settingsPath() derives the settings name from it: "orvanel"
    // gives "orvanel.ini".
    program_ = dir_.filePath(QFileInfo(original).fileName());
    // A hard link costs nothing; another file system needs a copy.
    if (::link(QFile::encodeName(original).constData(), QFile::encodeName(program_).constData()) != 0
        && !QFile::copy(original, program_))
        throw std::runtime_error("cannot place the program in a scratch folder");
}

ProgramProcess::~ProgramProcess()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished();
}

QString ProgramProcess::settingsPath() const
{
    return dir_.filePath(QFileInfo(program_).completeBaseName() + QStringLiteral(".ini"));
}

void ProgramProcess::start(rlim_t maxFileBytes)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orvanel.dialogs.info=true"));
    process_.setProcessEnvironment(environment);
    process_.setProgram(program_);
    process_.setReadChannel(QProcess::StandardError);
    // This runs in the child before the program is loaded, so the limit binds the program and not
    // the test.
    process_.setChildProcessModifier([maxFileBytes] {
        // A test that dies takes the program with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (maxFileBytes != RLIM_INFINITY) {
            // An ignored signal stays ignored in the program started, so a write beyond the limit
            // fails with an error instead of ending it.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit { maxFileBytes, maxFileBytes };
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
    process_.start();
    if (!process_.waitForStarted())
        throw std::runtime_error(
            program_.toStdString() + " does not start: " + process_.errorString().toStdString());
}

bool ProgramProcess::waitForLog(const QString &text, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The output is searched before the state is checked, so the last lines of a program that has
    // just ended still count.
    while (!errorOutput().contains(text)) {
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
            return false;
        process_.waitForReadyRead(int(deadline.remainingTime()));
    }
    return true;
}

void ProgramProcess::sendSignal(int signal) const
{
    ::kill(pid_t(process_.processId()), signal);
}

bool ProgramProcess::waitForEnd(int timeoutMs)
{
    // waitForFinished() returns false for a process that has already ended, hence the state check
    // first.
    return process_.state() == QProcess::NotRunning || process_.waitForFinished(timeoutMs);
}

QString ProgramProcess::errorOutput()
{
    // Bytes are collected and decoded as a whole, so a UTF-8 character split between two reads
    // comes out intact.
    errorOutput_ += process_.readAllStandardError();
    return QString::fromUtf8(errorOutput_);
}

} // namespace orvanel::test
