#pragma once

#include "plc/HostLinkTransport.h"
#include "plc/SerialLine.h"

#include <QSerialPort>
#include <memory>

namespace orvanel {

// How long a byte takes on the line: a start bit, its data bits, its parity bit and its
// stop bits at the line's speed.
std::chrono::nanoseconds serialByteTime(const SerialLine &line);

// The host link over a PLC's serial port (RS-232C, often through a USB adapter). No flow
// control; the frame and speed as the line says.
class SerialTransport : public HostLinkTransport {
public:
    explicit SerialTransport(SerialLine line);

    QString endpoint() const override;
    std::optional<QString> open(const Interruption &interrupted) override;
    void close() override { port_.reset(); }
    bool isOpen() override;
    QString lossReason() const override;
    QIODevice &device() override { return *port_; }
    bool hasSessions() const override { return true; }
    // A pulled adapter comes back under a new device node at best: only OPEN tries again.
    bool reopensWhenClosed() const override { return false; }
    QString serialDevice() const override { return line_.device; }
    std::chrono::nanoseconds byteTime() const override { return serialByteTime(line_); }

private:
    SerialLine line_;
    std::unique_ptr<QSerialPort> port_;
};

// Sets an open port's speed and frame, without flow control. A pseudo-terminal has no wire
// and keeps 8 data bits without parity whatever is asked (the system refuses the rest), so
// it gets only the speed. False, with the port's error, when a setting fails.
bool setSerialFrame(QSerialPort &port, const SerialLine &line);

} // namespace orvanel
