#pragma once

#include "support/FakeVoice.h"
#include "support/RecordingDialogs.h"
#include "support/RecordingPlc.h"
#include "support/TempFiles.h"
#include "support/TestWindow.h"

#include <QTemporaryDir>
#include <memory>

namespace orvanel::test {

// The real main window on a recording PLC, recording dialogs and a fake voice (silent
// until its speaking time is set). Its settings file names the serial ports outright, so
// that no test ever probes the machine's own devices.
template <class DialogsType = RecordingDialogs> struct BasicFormUnderTest {
    explicit BasicFormUnderTest(
        const QString &portsSection = QStringLiteral("COM1=/nonexistent/orvanel-port\n"))
    {
        const QString settings = dir.filePath(QStringLiteral("orvanel.ini"));
        writeBytes(settings, "[Ports]\n" + portsSection.toUtf8());
        form = std::make_unique<TestWindow>(plc, dialogs, announcer, settings);
    }

    QTemporaryDir dir;
    RecordingPlc plc;
    DialogsType dialogs;
    FakeVoice *voice = new FakeVoice;
    Announcer announcer { std::unique_ptr<Voice>(voice) };
    std::unique_ptr<TestWindow> form;
};

using FormUnderTest = BasicFormUnderTest<>;

} // namespace orvanel::test
