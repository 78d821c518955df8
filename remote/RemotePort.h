#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

namespace orvanel {

// The serial port of the remote link: 9600 baud, 8 data bits, no parity, 1 stop bit, no
// flow control, DTR and RTS raised while open.
class RemotePort : public QObject {
    Q_OBJECT
public:
    explicit RemotePort(QObject *parent = nullptr);

    // Throws ComPortError when the device cannot be opened.
    void open(const QString &devicePath);
    void close();
    bool isOpen() const { return port_.isOpen(); }
    // Sends nothing while the port is closed.
    void putString(const QByteArray &bytes);

signals:
    // The port closed itself because the device failed or its far end vanished.
    void closedByFailure();
    void bytesReceived(const QByteArray &bytes);

private:
    void handleError(QSerialPort::SerialPortError error);

    QSerialPort port_;
};

} // namespace orvanel
