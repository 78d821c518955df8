#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <sys/resource.h>

namespace orvanel::test {

// The real orvanel program (or another program built on its run), headless (offscreen),
// run from a scratch folder of its own so that its settings file, next to the executable,
// is the test's. Its log of boxes and questions is on. Failures throw std::runtime_error.
class ProgramProcess {
public:
    ProgramProcess(); // the orvanel program
    explicit ProgramProcess(const QString &program);
    ~ProgramProcess(); // kills a program still running

    QString folder() const { return dir_.path(); }
    QString settingsPath() const;

    // Starts the program; it may write files of at most maxFileBytes (as on a full disk).
    void start(rlim_t maxFileBytes = RLIM_INFINITY);
    // Waits until the program has logged a line that contains the text; whether it did
    // within the time.
    bool waitForLog(const QString &text, int timeoutMs);
    void sendSignal(int signal) const;
    // Whether the program ended within the time.
    bool waitForEnd(int timeoutMs);
    int exitCode() const { return process_.exitCode(); }
    // Everything the program wrote to standard error so far.
    QString errorOutput();

private:
    QTemporaryDir dir_;
    QString program_;
    QProcess process_;
    QByteArray errorOutput_;
};

} // namespace orvanel::test
