#pragma once

#include "plc/SimulatedPlc.h"
#include "remote/RemotePort.h"
#include "run/Run.h"
#include "speech/Announcer.h"
#include "support/LinkWaits.h"
#include "support/RecordingDialogs.h"

#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace orvanel::test {

// The run without a window, on the simulated PLC, its data in a scratch folder.
class RunOnSimulatedPlc : public ::testing::Test {
protected:
    RunOnSimulatedPlc() { plc.connect(); }

    // The monitor timer's tick: the reads go to the link, whose answer comes later.
    void tick()
    {
        QMetaObject::invokeMethod(run.findChild<QTimer *>(QStringLiteral("monitorTimer")), "timeout");
    }
    // Nothing else is asked of the link: the answer of what was asked comes first.
    void settle() { waitForLink(run.link()); }

    QTemporaryDir data;
    SimulatedPlc plc;
    RemotePort port;
    Announcer silent;
    RecordingDialogs dialogs;
    orvanel::Run run { plc, port, silent, dialogs, HistoryFolders::in(data.path()) };
};

} // namespace orvanel::test
