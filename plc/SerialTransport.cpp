#include "plc/SerialTransport.h"

#include "core/Logging.h"
#include "plc/HostLinkProtocol.h"
#include "plc/PrintableText.h"

#include <QFileInfo>

namespace orvanel {

namespace {

// QSerialPort would otherwise keep whatever a peer sends; the longest reply is that of a
// consecutive read.
constexpr qint64 kReadBufferBytes
    = static_cast<qint64>(hostlink::maxWordsReplyBytes(hostlink::kMaxReadWords));

QSerialPort::Parity parityOf(SerialLine::Parity parity)
{
    switch (parity) {
    case SerialLine::Parity::None:
        return QSerialPort::NoParity;
    case SerialLine::Parity::Odd:
        return QSerialPort::OddParity;
    case SerialLine::Parity::Even:
        break;
    }
    return QSerialPort::EvenParity;
}

bool isPseudoTerminal(const QString &device)
{
    return QFileInfo(device).canonicalFilePath().startsWith(QStringLiteral("/dev/pts/"));
}

bool isDeviceFailure(QSerialPort::SerialPortError error)
{
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError
        || error == QSerialPort::WriteError;
}

} // namespace

std::chrono::nanoseconds serialByteTime(const SerialLine &line)
{
    const int bits = 1 + line.dataBits + (line.parity == SerialLine::Parity::None ? 0 : 1) + line.stopBits;
    return std::chrono::nanoseconds(std::int64_t { bits } * 1'000'000'000 / line.baud);
}

bool setSerialFrame(QSerialPort &port, const SerialLine &line)
{
    if (!port.setBaudRate(line.baud) || !port.setFlowControl(QSerialPort::NoFlowControl))
        return false;
    if (isPseudoTerminal(line.device))
        return true;
    return port.setDataBits(line.dataBits == 7 ? QSerialPort::Data7 : QSerialPort::Data8)
        && port.setParity(parityOf(line.parity))
        && port.setStopBits(line.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
}

SerialTransport::SerialTransport(SerialLine line)
    : line_(std::move(line))
{
}

QString SerialTransport::endpoint() const
{
    return printable(line_.device);
}

// Opening a serial device takes no time worth interrupting.
std::optional<QString> SerialTransport::open(const Interruption &)
{
    close();
    auto port = std::make_unique<QSerialPort>(line_.device);
    port->setReadBufferSize(kReadBufferBytes);
    if (!port->open(QIODevice::ReadWrite)) {
        switch (port->error()) {
        case QSerialPort::DeviceNotFoundError:
            return QStringLiteral("デバイスがありません");
        case QSerialPort::PermissionError:
            return QStringLiteral("開く権限がないか、ほかのプログラムが使っています");
        default:
            return port->errorString();
        }
    }
    if (!setSerialFrame(*port, line_))
        return QStringLiteral("通信条件を設定できません: %1").arg(port->errorString());
    port->clear();
    port->clearError();
    qCInfo(lcPlc).noquote() << endpoint() << "opened at" << port->baudRate() << "baud," << port->dataBits()
                            << "data bits, parity" << port->parity() << "," << port->stopBits()
                            << "stop bits";
    port_ = std::move(port);
    return std::nullopt;
}

// The port stays open in Qt's eyes after its device has gone; the error tells.
bool SerialTransport::isOpen()
{
    if (port_ && isDeviceFailure(port_->error())) {
        qCInfo(lcPlc).noquote() << endpoint() << "device failed:" << port_->errorString();
        close();
    }
    return port_ != nullptr;
}

QString SerialTransport::lossReason() const
{
    return QStringLiteral("が使えなくなりました: アダプターが抜かれたか、デバイスが消えました");
}

} // namespace orvanel
