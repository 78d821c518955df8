#pragma once

#include <chrono>

class QObject;

namespace orvanel {

class QtDialogs;

// SIGTERM, SIGINT and SIGHUP (a session logging out, Ctrl+C, a closed terminal) end the
// run at any moment, also while a box or a file dialog is open: no box opens any more,
// every event loop ends, and the program ends as after closing the window, writing its
// settings, with exit status 0. Should that not be done within kEndDeadline of the signal
// (the thread held by a PLC that does not answer), the process exits there without them,
// with 128 plus the signal's number.
inline constexpr std::chrono::milliseconds kEndDeadline { 800 };
void endOnTerminationSignals(QtDialogs &dialogs, QObject *owner);

// The signal that ended the run; 0 while none did.
int endingSignal();

// What a termination signal does on the user-interface thread: nothing opens a box any
// more, and every running event loop ends, those of open boxes and dialogs included.
void endRun(QtDialogs &dialogs);

} // namespace orvanel
