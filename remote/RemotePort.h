#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

namespace orvanel {

// The serial port of the remote link: 9600 baud, 8 data bits, no parity, 1 stop bit, no
// flow control, DTR and RTS raised while open. Input and output buffers hold 4096 bytes
// each: input past that waits in the system until the program reads again, and a reply
// is dropped while more than that still waits to be sent (a peer that sends commands
// without reading the answers).
class RemotePort : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kBufferBytes = 4096;

    explicit RemotePort(QObject *parent = nullptr);

    // Throws ComPortError when the device cannot be opened.
    void open(const QString &devicePath);
    void close();
    bool isOpen() const { return port_.isOpen(); }
    // Sends nothing while the port is closed or its output buffer is full.
    void putString(const QByteArray &bytes);
    qint64 bytesWaitingToBeSent() const { return port_.bytesToWrite(); }

signals:
    // The port closed itself because the device failed or its far end vanished.
    void closedByFailure();
    void bytesReceived(const QByteArray &bytes);

private:
    void forwardReceivedBytes();
    void handleError(QSerialPort::SerialPortError error);

    QSerialPort port_;
};

} // namespace orvanel
