#pragma once

#include "core/SettingsPath.h"
#include "plc/PlcLink.h"
#include "serve/ServeAddress.h"

#include <QStringList>
#include <memory>
#include <optional>

class QTextStream;

namespace orvanel {

class IniFile;
class PlcAccess;

// What the command line asks of this run. Choices made here hold for the run only: none
// of them is written to the settings file.
struct RunOptions {
    bool log = false; // --log: the program's logging on standard error
    // --plc, --plc-serial: the PLC to watch in place of the settings' section "PLC".
    std::optional<PlcLinkChoice> plc;
    // --reconnect: a failed PLC link is tried again by itself, as the settings' [PLC]
    // Reconnect=1 asks
    bool reconnect = false;
    // --settings: the settings file to read and write in place of the usual one (an
    // absolute path); empty for the usual one.
    QString settingsFile;
    std::optional<QString> say; // --say TEXT: speak TEXT as a comment and end, no window
    QString wavFile; // --wav FILE: what --say speaks goes into this WAV file
    // --serve [ADDRESS:]PORT: the phone view for this run, over the settings' [Serve]
    std::optional<ServeAddress> serve;
    // --check-sheet OUT --comments FILE: write the sign-off sheet of FILE's check and end,
    // no window (absolute paths; empty without the option); --check CHECKFILE in place of
    // --comments: the sheet of that check file.
    QString checkSheet;
    QString comments;
    QString checkFile;
    // --import FILE: the I/O list imported once the window is up (an absolute path); empty
    // without the option.
    QString importList;
};

// The command line read: the options to run with, or the exit status when the run ends
// here (--help and --version print to standard output and end with 0; anything the
// program does not know or cannot use, and --wav without --say, ends with 2 and the reason
// on standard error; so does a --check-sheet whose file cannot be written there or is
// neither .xlsx nor .pdf, and a --comments, --check or --import file that cannot be read).
struct CommandLine {
    std::optional<RunOptions> options;
    int exitStatus = 0;
};

CommandLine readCommandLine(const QStringList &arguments, QTextStream &out, QTextStream &err);

// Where the run keeps its settings: the file of --settings, or the usual place (asked anew
// at every read and write).
SettingsLocation settingsLocation(const RunOptions &options);

// The PLC the run watches: the command line's choice, or else the settings'. Throws
// PlcError for settings it cannot use.
std::unique_ptr<PlcAccess> createRunPlc(const RunOptions &options, const IniFile &settings);

// Whether a failed PLC link is tried again by itself: --reconnect, or else the settings'.
// Throws PlcError for settings it cannot use.
bool runReconnects(const RunOptions &options, const IniFile &settings);

} // namespace orvanel
