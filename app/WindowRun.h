#pragma once

#include <memory>

class QApplication;

namespace orvanel {

struct RunOptions;
class Voice;

// The program's run with its window: the PLC the options or the settings choose, the
// links, the voice (none for a run without speech), the window and, when asked for, the
// phone view; returns the exit status once the window is closed or a termination signal
// ended the run.
int runWindow(QApplication &application, const RunOptions &options, std::unique_ptr<Voice> voice);

} // namespace orvanel
