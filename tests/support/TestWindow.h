#pragma once

#include "core/SettingsPath.h"
#include "plc/SimulatedPlc.h"
#include "remote/RemotePort.h"
#include "run/Run.h"
#include "speech/Announcer.h"
#include "support/WindowControls.h"
#include "ui/MainWindow.h"

#include <QTemporaryDir>

namespace orvanel::test {

// What the program's start gives the main window: the run on the caller's PLC, dialogs and
// voice, with a serial port and a data folder of its own, so that the record and the
// checks of one test never reach another's window. A base of TestWindow, so that they
// outlive the window.
struct WindowRun {
    WindowRun(PlcAccess &plc, Dialogs &dialogs, Announcer *voice)
        : run(plc, port, voice ? *voice : silent, dialogs, HistoryFolders::in(dataFolder.path()))
    {
    }

    QTemporaryDir dataFolder;
    RemotePort port;
    // No window a test builds reaches the sound card: without a voice of the test's own,
    // the run has none.
    Announcer silent;
    Run run;
};

// The real main window on the caller's PLC, dialogs and voice, wired as the program wires
// it; ui holds its controls as a user finds them. A click on OPEN, CLOSE or 反転, a line
// of the remote unit, a try of the reconnect and a tick of the monitor timer fired by the
// test wait until the PLC link has answered, so that a test sees what the user sees a
// moment later.
class TestWindow : private WindowRun, public MainWindow {
public:
    TestWindow(PlcAccess &plc, Dialogs &dialogs, SettingsLocation settings)
        : TestWindow(plc, dialogs, nullptr, std::move(settings))
    {
    }
    TestWindow(PlcAccess &plc, Dialogs &dialogs, Announcer &voice, SettingsLocation settings)
        : TestWindow(plc, dialogs, &voice, std::move(settings))
    {
    }

    Run &run() { return WindowRun::run; }
    RemotePort &remotePort() { return port; }
    // The run's data folder: the record in "history", the checks in "checks".
    QString dataFolder() const { return WindowRun::dataFolder.path(); }
    // One monitor cycle, as the running timer starts it.
    void fireMonitorTimer() { test::fireMonitorTimer(ui); }

    // What the window shows of the run, as the tests name it.
    MonitorState &monitorState() { return run().monitorState(); }
    HistoryRecorder &history() { return run().history(); }
    CommentTable &commentTable() { return run().commentTable(); }
    void refreshIoList() { run().refreshIoList(); }
    const LinkStatus &linkStatus() { return run().state().linkStatus(); }
    void setReconnect(bool on) { run().setReconnect(on); }

    // Clicks and remote lines go on at once, as they do for a user while the link hangs.
    void dontWaitForTheLink() { waitsForTheLink_ = false; }

    const test::Controls ui;

private:
    TestWindow(PlcAccess &plc, Dialogs &dialogs, Announcer *voice, SettingsLocation settings)
        : WindowRun(plc, dialogs, voice)
        , MainWindow(WindowRun::run, dialogs, std::move(settings), WindowRun::dataFolder.filePath("logs"))
        , ui(controlsOf(*this, WindowRun::run))
    {
        showSimulatedPlcMark(isSimulatedPlc(plc));
        waitForLinkAfterActions(ui, waitsForTheLink_);
    }

    bool waitsForTheLink_ = true;
};

} // namespace orvanel::test
