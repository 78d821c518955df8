#pragma once

#include "app/ConnectionControl.h"
#include "core/SettingsPath.h"
#include "plc/SimulatedPlc.h"
#include "remote/RemotePort.h"
#include "ui/MainWindow.h"

#include <QTemporaryDir>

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

// The real main window on the caller's PLC and dialogs, wired as the program wires it.
class TestWindow : private WindowDataFolder, private WindowLinks, public MainWindow {
public:
    TestWindow(PlcAccess &plc, Dialogs &dialogs, SettingsLocation settings)
        : WindowLinks(plc, dialogs)
        , MainWindow(plc, port, links, dialogs, std::move(settings))
    {
        showSimulatedPlcMark(isSimulatedPlc(plc));
    }
};

} // namespace orvanel::test
