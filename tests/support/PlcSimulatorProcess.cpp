/*
 * Runs the simulator as a child process and talks to it in lines: commands go to its standard
 * input, answers and trace lines come back mixed on its standard output. Reading goes through
 * readLine(), which bounds each wait. While command() looks for its answer it sets other lines
 * aside in trace_, which awaitLine() and received() consume later.
 */
#include "support/PlcSimulatorProcess.h"

#include <QDeadlineTimer>
#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>
#include <utility>

namespace orvanel::test {

namespace {

constexpr int kAnswerTimeMs = 5000;

[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

} // namespace

PlcSimulatorProcess::PlcSimulatorProcess(QStringList options)
    : options_(std::move(options))
{
    // Port 0 lets the system pick a free port; start() then learns the real one from the banner.
    start(0);
}

PlcSimulatorProcess::~PlcSimulatorProcess()
{
    kill();
}

void PlcSimulatorProcess::start(quint16 port)
{
    process_.setProgram(QStringLiteral(ORVANEL_PLCSIM_PATH));
    const bool serial = options_.contains(QStringLiteral("--serial"));
    process_.setArguments(
        serial ? options_ : QStringList { "--bind", kHost, "--port", QString::number(port) } + options_);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that dies takes its simulator with it.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_.start();
    if (!process_.waitForStarted())
        fail(QStringLiteral("orvanel-plcsim does not start: ") + process_.errorString());
    const QString banner = readLine();
    const QString prefix
        = serial ? QStringLiteral("serving ") : QStringLiteral("listening on %1:").arg(kHost);
    if (!banner.startsWith(prefix))
        fail(QStringLiteral("orvanel-plcsim said \"%1\"").arg(banner));
    // The rest of the banner is the port: one ending in ":40123" gives 40123, which restart()
    // passes back so that clients find the simulator again.
    if (!serial)
        port_ = banner.mid(prefix.size()).toUShort();
    command(QStringLiteral("trace on"));
}

std::string PlcSimulatorProcess::command(const QString &line)
{
    process_.write((line + u'\n').toUtf8());
    for (;;) {
        const QString answer = readLine();
        if (answer.startsWith(u"ok") || answer.startsWith(u"error:"))
            return answer.toStdString();
        trace_ << answer;
    }
}

void PlcSimulatorProcess::awaitLine(const QString &prefix)
{
    // Lines set aside earlier came first, so they are searched first. The match and all before it
    // are dropped: a match at index 1 of three leaves only the third.
    for (qsizetype i = 0; i < trace_.size(); ++i) {
        if (trace_[i].startsWith(prefix)) {
            trace_.remove(0, i + 1);
            return;
        }
    }
    trace_.clear();
    while (!readLine().startsWith(prefix)) { }
}

std::vector<std::string> PlcSimulatorProcess::received()
{
    command(QStringLiteral("trace on")); // everything printed before its answer has been read then
    std::vector<std::string> requests;
    for (const QString &line : std::exchange(trace_, {}))
        if (line.startsWith(u"recv "))
            requests.push_back(line.mid(5).toStdString());
    return requests;
}

void PlcSimulatorProcess::kill()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished();
}

void PlcSimulatorProcess::restart()
{
    kill();
    // Lines of the ended process must not show up in the next received() or awaitLine().
    trace_.clear();
    start(port_);
}

QString PlcSimulatorProcess::readLine()
{
    const QDeadlineTimer deadline(kAnswerTimeMs);
    // A wake-up may bring only part of a line, so the wait repeats, under one deadline for the
    // whole line.
    while (!process_.canReadLine()) {
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
            fail(QStringLiteral("orvanel-plcsim does not answer"));
        process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    return QString::fromUtf8(process_.readLine()).trimmed();
}

} // namespace orvanel::test
