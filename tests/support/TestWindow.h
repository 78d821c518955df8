#pragma once

#include "app/ConnectionControl.h"
#include "core/SettingsPath.h"
#include "plc/SimulatedPlc.h"
#include "remote/RemotePort.h"
#include "support/WindowControls.h"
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

// The real main window on the caller's PLC and dialogs, wired as the program wires it;
// ui holds its controls as a user finds them.
class TestWindow : private WindowLinks, public MainWindow {
public:
    TestWindow(PlcAccess &plc, Dialogs &dialogs, SettingsLocation settings)
        : WindowLinks(plc, dialogs)
        , MainWindow(plc, port, links, dialogs, std::move(settings))
        , ui(*this)
    {
        showSimulatedPlcMark(isSimulatedPlc(plc));
    }

    RemotePort &remotePort() { return port; }
    // One monitor cycle, as the running timer starts it.
    void fireMonitorTimer() { test::fireMonitorTimer(ui); }

    const WindowControls ui;
};

} // namespace orvanel::test
