#pragma once

#include <QString>
#include <cstdint>

namespace orvanel {

class Dialogs;
class PlcAccess;
class PortMap;
class RemotePort;

// What OPEN and CLOSE read from and set in the window.
class ConnectionView {
public:
    virtual ~ConnectionView() = default;
    virtual QString portListText() const = 0;            // ComboBox2's current text
    virtual std::int32_t selectedModelCode() const = 0;  // -1 when no model is selected
    virtual void setPortListEnabled(bool enabled) = 0;
    virtual void setModelListEnabled(bool enabled) = 0;
    virtual void setMonitorTimerEnabled(bool enabled) = 0;
    // The line detector of the remote link.
    virtual void setLineDetectorEnabled(bool enabled) = 0;
};

// OPEN and CLOSE of the two independent links: the serial remote link and the PLC link.
class ConnectionControl {
public:
    ConnectionControl(PlcAccess &plc, RemotePort &port, const PortMap &ports, Dialogs &dialogs);

    // Serial part first, then the PLC part, which runs also when the port failed.
    void open(ConnectionView &view);
    void close(ConnectionView &view);
    // At program end: the PLC link, then the port.
    void shutdown();

private:
    void openSerial(ConnectionView &view);
    void openPlc(ConnectionView &view);

    PlcAccess &plc_;
    RemotePort &port_;
    const PortMap &ports_;
    Dialogs &dialogs_;
};

} // namespace orvanel
