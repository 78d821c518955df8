/*
 * Runs one host link session on a serial port and replaces it when the port fails. Bytes ready on
 * the port go to the session; a device error removes the session, closes the port and starts a
 * timer whose ticks repeat open() until it succeeds. session_ is null before the first successful
 * open and between a loss and the next one, so its users test it first.
 */
#include "plcsim/SimulatorSerialLine.h"

#include "plc/HostLinkProtocol.h"
#include "plc/SerialTransport.h"

namespace orvanel {

SimulatorSerialLine::SimulatorSerialLine(
    QString device, std::int32_t baud, HostLinkResponder &responder, ServingOptions &options, Print print)
    : device_(std::move(device))
    , baud_(baud)
    , responder_(responder)
    , options_(options)
    , print_(std::move(print))
{
    connect(&port_, &QSerialPort::readyRead, this, &SimulatorSerialLine::receive);
    connect(&port_, &QSerialPort::errorOccurred, this, &SimulatorSerialLine::fail);
    retry_.setInterval(kRetryInterval);
    connect(&retry_, &QTimer::timeout, this, &SimulatorSerialLine::retry);
}

bool SimulatorSerialLine::open()
{
    port_.setPortName(device_);
    if (!port_.open(QIODevice::ReadWrite))
        return false;
    SerialLine line;
    line.device = device_;
    line.baud = baud_;
    if (!setSerialFrame(port_, line)) {
        port_.close();
        return false;
    }
    // Bytes left in the port's buffers from before the session began must not reach it as part of
    // a request.
    port_.clear();
    session_ = new HostLinkSession(
        port_, responder_, options_, print_, HostLinkSession::Start::ByRequest, serialByteTime(line));
    session_->setParent(this);
    return true;
}

QString SimulatorSerialLine::servingText() const
{
    return QStringLiteral("serving %1 at %2 baud").arg(device_).arg(baud_);
}

void SimulatorSerialLine::endSession()
{
    if (session_)
        session_->end();
}

void SimulatorSerialLine::receive()
{
    if (session_ && !session_->receive())
        print_(QStringLiteral("dropped a request: no CR within %1 bytes").arg(hostlink::kMaxRequestBytes));
}

void SimulatorSerialLine::fail(QSerialPort::SerialPortError error)
{
    // A vanished device reports read errors over and over without closing the port.
    const bool deviceGone = error == QSerialPort::ResourceError || error == QSerialPort::ReadError
        || error == QSerialPort::WriteError;
    // A failed open() also raises errorOccurred, but with the port closed; it stops here, so a
    // retry that fails prints nothing. The same test ignores repeated errors after the first.
    if (!deviceGone || !port_.isOpen())
        return;
    print_(QStringLiteral("lost %1: %2; trying again every second").arg(device_, port_.errorString()));
    // deleteLater, since the error may have been raised from a call the session itself is making
    // on the port.
    if (session_)
        session_->deleteLater();
    session_ = nullptr;
    port_.close();
    retry_.start();
}

void SimulatorSerialLine::retry()
{
    if (!open())
        return;
    retry_.stop();
    print_(servingText());
}

} // namespace orvanel
