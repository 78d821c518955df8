#include "remote/RemotePort.h"

#include "core/Errors.h"
#include "core/Logging.h"

namespace orvanel {

RemotePort::RemotePort(QObject *parent)
    : QObject(parent)
{
    connect(&port_, &QSerialPort::errorOccurred, this, &RemotePort::handleError);
    connect(&port_, &QSerialPort::readyRead, this, &RemotePort::forwardReceivedBytes);
    port_.setReadBufferSize(kBufferBytes);
}

void RemotePort::open(const QString &devicePath)
{
    if (port_.isOpen())
        port_.close();
    port_.setPortName(devicePath);
    port_.setBaudRate(QSerialPort::Baud9600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (devicePath.isEmpty() || !port_.open(QIODevice::ReadWrite))
        throw ComPortError(
            QStringLiteral("%1 を開けません: %2")
                .arg(devicePath.isEmpty() ? QStringLiteral("(未設定)") : devicePath, port_.errorString()));
    port_.setDataTerminalReady(true);
    port_.setRequestToSend(true);
    qCInfo(lcRemote).noquote() << devicePath << "opened";
}

void RemotePort::close()
{
    if (port_.isOpen()) {
        port_.close();
        qCInfo(lcRemote).noquote() << port_.portName() << "closed";
    }
}

void RemotePort::putString(const QByteArray &bytes)
{
    if (!port_.isOpen())
        return;
    if (port_.bytesToWrite() >= kBufferBytes) {
        qCInfo(lcRemote) << "reply dropped: the peer does not read," << port_.bytesToWrite() << "bytes wait";
        return;
    }
    port_.write(bytes);
}

void RemotePort::forwardReceivedBytes()
{
    // The port does not signal again while a receiver is still busy (a handler with a
    // modal box open), so what arrived meanwhile is passed on once it returns.
    while (port_.isOpen() && port_.bytesAvailable() > 0)
        emit bytesReceived(port_.readAll());
}

void RemotePort::handleError(QSerialPort::SerialPortError error)
{
    // A vanished device reports a read error over and over without closing the port:
    // that is the link closing, not something to retry.
    const bool fatal = error == QSerialPort::ResourceError || error == QSerialPort::ReadError
        || error == QSerialPort::WriteError || error == QSerialPort::PermissionError;
    if (!fatal || !port_.isOpen())
        return;
    qCInfo(lcRemote).noquote() << port_.portName() << "failed and is closed:" << port_.errorString();
    port_.close();
    emit closedByFailure();
}

} // namespace orvanel
