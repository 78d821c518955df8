#pragma once

#include "plcsim/HostLinkSession.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>

namespace orvanel {

class HostLinkResponder;

// Serves the host link on a serial device as a PLC's port does: 8 data bits, even parity,
// 1 stop bit, no flow control, and nothing answered but "CR" until the session has begun.
// Its bytes take the time they take at the baud rate, also on a pseudo-terminal.
// When the device fails (an adapter pulled, a pseudo-terminal closed) the line tries to
// open it again every second.
class SimulatorSerialLine : public QObject {
public:
    static constexpr std::chrono::milliseconds kRetryInterval { 1000 };
    using Print = HostLinkSession::Print;

    SimulatorSerialLine(QString device, std::int32_t baud, HostLinkResponder &responder,
        ServingOptions &options, Print print);

    // Opens the device; false with errorString() when it cannot.
    bool open();
    QString errorString() const { return port_.errorString(); }
    QString servingText() const;
    // Ends the session: the peer must send "CR" again.
    void endSession();

private:
    void receive();
    void fail(QSerialPort::SerialPortError error);
    void retry();

    QString device_;
    std::int32_t baud_;
    HostLinkResponder &responder_;
    ServingOptions &options_;
    Print print_;
    QSerialPort port_;
    HostLinkSession *session_ = nullptr; // a child, for the replies it has yet to send
    QTimer retry_;
};

} // namespace orvanel
