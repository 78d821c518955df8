#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QTextStream;

namespace orvanel {

// What the command line asks of this run.
struct RunOptions {
    bool log = false; // --log: the program's logging on standard error
    std::optional<QString> say; // --say TEXT: speak TEXT as a comment and end, no window
    QString wavFile; // --wav FILE: what --say speaks goes into this WAV file
};

// The command line read: the options to run with, or the exit status when the run ends
// here (--help and --version print to standard output and end with 0; anything the
// program does not know, and --wav without --say, ends with 2 and the reason on standard
// error).
struct CommandLine {
    std::optional<RunOptions> options;
    int exitStatus = 0;
};

CommandLine readCommandLine(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace orvanel
