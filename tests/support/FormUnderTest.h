#pragma once

#include "app/TForm4.h"
#include "plc/SimulatedPlc.h"
#include "support/RecordingDialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QStringList>
#include <memory>

namespace orvanel::test {

// The simulated PLC that also records every relay call it gets, as the caller named the
// relay.
class RecordingPlc : public SimulatedPlc {
public:
    std::int32_t ReadDevice(int device, const QString &strNo) override
    {
        calls << QStringLiteral("read %1 %2").arg(device).arg(strNo);
        return SimulatedPlc::ReadDevice(device, strNo);
    }
    void WriteDevice(int device, const QString &strNo, std::int32_t lValue) override
    {
        calls << QStringLiteral("write %1 %2 %3").arg(device).arg(strNo).arg(lValue);
        SimulatedPlc::WriteDevice(device, strNo, lValue);
    }

    QStringList calls;
};

// The real main window on a recording PLC and recording dialogs. Its settings file names
// the serial ports outright, so that no test ever probes the machine's own devices.
template <class DialogsType = RecordingDialogs>
struct BasicFormUnderTest {
    explicit BasicFormUnderTest(const QString &portsSection = QStringLiteral("COM1=/nonexistent/orvanel-port\n"))
    {
        const QString settings = dir.filePath(QStringLiteral("orvanel.ini"));
        QFile file(settings);
        if (file.open(QIODevice::WriteOnly))
            file.write("[Ports]\n" + portsSection.toUtf8());
        file.close();
        form = std::make_unique<TForm4>(plc, dialogs, settings);
    }

    QTemporaryDir dir;
    RecordingPlc plc;
    DialogsType dialogs;
    std::unique_ptr<TForm4> form;
};

using FormUnderTest = BasicFormUnderTest<>;

} // namespace orvanel::test
