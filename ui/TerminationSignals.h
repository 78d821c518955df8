#pragma once

class QWidget;

namespace orvanel {

// SIGTERM and SIGINT (a session logging out, Ctrl+C in a terminal) close the window as if
// the user had closed it, so the program ends normally and keeps its settings.
void closeOnTerminationSignals(QWidget *window);

} // namespace orvanel
