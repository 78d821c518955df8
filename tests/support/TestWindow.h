#pragma once

#include "core/SettingsPath.h"
#include "plc/SimulatedPlc.h"
#include "remote/RemotePort.h"
#include "speech/Announcer.h"
#include "support/WindowControls.h"
#include "ui/ConnectionControl.h"
#include "ui/MainWindow.h"

#include <QTemporaryDir>

namespace orvanel::test {

// What the program's start gives the main window: its serial port, the connection
// control and a voice. A base of TestWindow, so that they outlive the window.
struct WindowLinks {
    WindowLinks(PlcAccess &plc, Dialogs &dialogs)
        : links(plc, port, dialogs)
    {
    }

    RemotePort port;
    ConnectionControl links;
    // No window a test builds reaches the sound card: without a voice of the test's own,
    // the run has none.
    Announcer silent;
};

// A data folder of the window's own ($XDG_DATA_HOME while it lives), so that the record and
// the checks of one test never reach another's window.
struct WindowDataFolder {
    WindowDataFolder()
        : before(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    }
    ~WindowDataFolder()
    {
        if (qgetenv("XDG_DATA_HOME") == folder.path().toUtf8())
            qputenv("XDG_DATA_HOME", before);
    }
    WindowDataFolder(const WindowDataFolder &) = delete;
    WindowDataFolder &operator=(const WindowDataFolder &) = delete;

    QTemporaryDir folder;
    QByteArray before;
};

// The real main window on the caller's PLC, dialogs and voice, wired as the program wires
// it; ui holds its controls as a user finds them.
class TestWindow : private WindowDataFolder, private WindowLinks, public MainWindow {
public:
    TestWindow(PlcAccess &plc, Dialogs &dialogs, SettingsLocation settings)
        : TestWindow(plc, dialogs, silent, std::move(settings))
    {
    }
    TestWindow(PlcAccess &plc, Dialogs &dialogs, Announcer &voice, SettingsLocation settings)
        : WindowLinks(plc, dialogs)
        , MainWindow(plc, port, links, voice, dialogs, std::move(settings))
        , ui(controlsOf(*this))
    {
        showSimulatedPlcMark(isSimulatedPlc(plc));
    }

    RemotePort &remotePort() { return port; }
    // One monitor cycle, as the running timer starts it.
    void fireMonitorTimer() { test::fireMonitorTimer(ui); }

    const MainWindow::Controls ui;
};

} // namespace orvanel::test
