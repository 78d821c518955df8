#pragma once

#include "plc/LinkWait.h"

#include <QString>
#include <chrono>
#include <optional>

class QIODevice;

namespace orvanel {

// The byte stream a host link runs on: a TCP connection or a serial port. HostLinkPlc
// sends its requests and takes its replies through device() with the blocking calls of
// QIODevice (write, waitForReadyRead, readAll); a transport only opens, closes and says
// whether it still stands. Its Qt device is made by open and destroyed by close, on the
// thread that calls them: the link's own.
class HostLinkTransport {
public:
    virtual ~HostLinkTransport() = default;

    // The far end as messages and the log name it: "192.168.0.10:8501", "/dev/ttyUSB0".
    virtual QString endpoint() const = 0;
    // Opens the stream anew (closing any previous one), in bounded time; the reason when
    // it cannot. Throws PlcInterrupted when the wait for it was given up.
    virtual std::optional<QString> open(const Interruption &interrupted) = 0;
    // At once, nothing sent.
    virtual void close() = 0;
    // False once closed, and once the peer or the device has gone.
    virtual bool isOpen() = 0;
    // Why the stream went: " との接続が切れました" and the like, following the endpoint.
    virtual QString lossReason() const = 0;
    // While open.
    virtual QIODevice &device() = 0;

    // A serial line's session opens with "CR" and closes with "CQ".
    virtual bool hasSessions() const = 0;
    // A network connection found closed (by the PLC's restart, a router dropping it while
    // idle) is simply opened again.
    virtual bool reopensWhenClosed() const = 0;
    // The serial device the stream runs on; empty for a network connection.
    virtual QString serialDevice() const { return {}; }
    // How long one byte takes on the wire; zero where that is next to nothing (a network).
    virtual std::chrono::nanoseconds byteTime() const { return {}; }
};

} // namespace orvanel
