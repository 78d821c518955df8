#pragma once

#include "app/ConnectionControl.h"
#include "core/SettingsPath.h"
#include "plc/SimulatedPlc.h"
#include "remote/RemotePort.h"
#include "ui/MainWindow.h"

namespace orvanel::test {

// What the program's start gives the main window: its serial port and the connection
// control. A base of TestWindow, so that both outlive the window.
struct WindowLinks {
    WindowLinks(PlcAccess &plc, Dialogs &dialogs)
        : links(plc, port, dialogs)
    {
    }

    RemotePort port;
    ConnectionControl links;
};

// The real main window on the caller's PLC and dialogs, wired as the program wires it.
class TestWindow : private WindowLinks, public MainWindow {
public:
    TestWindow(PlcAccess &plc, Dialogs &dialogs, SettingsLocation settings)
        : WindowLinks(plc, dialogs)
        , MainWindow(plc, port, links, dialogs, std::move(settings))
    {
        showSimulatedPlcMark(isSimulatedPlc(plc));
    }
};

} // namespace orvanel::test
