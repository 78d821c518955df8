#pragma once

#include "remote/PortMap.h"
#include "run/ConnectionView.h"

#include <QStringList>
#include <exception>
#include <functional>

namespace orvanel {

class Dialogs;
class IniFile;
class LinkThread;
class PlcAccess;
class RemotePort;

// OPEN and CLOSE of the two independent links: the serial remote link at once, the PLC
// link on the link's thread, whose answer sets the view when it comes. A PLC on a serial
// line and the remote unit cannot share one device: OPEN then opens neither and says so.
//
// Threads: the window's; the PLC is called through the link's thread only.
class Connections {
public:
    // The PLC's serial device, if it has one (PlcAccess::serialDevice, asked before the
    // link's thread began to call it).
    Connections(LinkThread &link, QString plcDevice, RemotePort &port, Dialogs &dialogs, PortMap ports = {});

    // Whoever takes a connect of OPEN that failed, instead of the "情報" box: true when it
    // took it.
    using PlcOpenFailed = std::function<bool(const std::exception &error)>;

    // The port list's entries for the serial ports the settings name or the system has.
    QStringList portEntries(const IniFile &settings);
    // Serial part first, then the PLC part, which runs also when the port failed. The view
    // must outlive the PLC's answer.
    void open(ConnectionView &view, const PlcOpenFailed &failed = {});
    // OPEN's PLC part alone: the model chosen now, the connect, and the view set by its answer.
    void openPlc(ConnectionView &view, const PlcOpenFailed &failed = {});
    // What must still reach the PLC before it is disconnected (an output to return).
    using BeforeDisconnect = std::function<void(PlcAccess &)>;
    // The PLC part, then the port. A connect still waiting on the link ends at once.
    void close(ConnectionView &view, BeforeDisconnect before = {});
    // At the end of the run: the PLC link (its thread ends), then the port.
    void shutdown(BeforeDisconnect before = {});

private:
    bool refuseSharedDevice(const ConnectionView &view);
    void openSerial(ConnectionView &view);

    LinkThread &link_;
    QString plcDevice_;
    RemotePort &port_;
    Dialogs &dialogs_;
    PortMap ports_;
};

} // namespace orvanel
