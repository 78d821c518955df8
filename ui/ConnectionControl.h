#pragma once

#include "remote/PortMap.h"
#include "ui/LinkControl.h"

namespace orvanel {

class Dialogs;
class PlcAccess;
class RemotePort;

// OPEN and CLOSE of the two independent links: the serial remote link and the PLC link.
// A PLC on a serial line and the remote unit cannot share one device: OPEN then opens
// neither and says so.
class ConnectionControl : public LinkControl {
public:
    ConnectionControl(PlcAccess &plc, RemotePort &port, Dialogs &dialogs, PortMap ports = {});

    QStringList portEntries(const IniFile &settings) override;
    // Serial part first, then the PLC part, which runs also when the port failed.
    void open(ConnectionView &view) override;
    void close(ConnectionView &view) override;
    void shutdown() override;

private:
    bool refuseSharedDevice(const ConnectionView &view);
    void openSerial(ConnectionView &view);
    void openPlc(ConnectionView &view);

    PlcAccess &plc_;
    RemotePort &port_;
    Dialogs &dialogs_;
    PortMap ports_;
};

} // namespace orvanel
