#include "ui/ConnectionControl.h"

#include "core/Dialogs.h"
#include "core/ErrorReport.h"
#include "core/Logging.h"
#include "plc/PlcAccess.h"
#include "remote/RemotePort.h"

#include <QFileInfo>

namespace orvanel {

namespace {

// The device a path stands for, links (such as /dev/serial/by-id/...) followed.
QString canonicalDevice(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

} // namespace

ConnectionControl::ConnectionControl(PlcAccess &plc, RemotePort &port, Dialogs &dialogs, PortMap ports)
    : plc_(plc)
    , port_(port)
    , dialogs_(dialogs)
    , ports_(std::move(ports))
{
}

QStringList ConnectionControl::portEntries(const IniFile &settings)
{
    ports_ = PortMap::fromSettings(settings);
    return buildPortList(ports_, canOpenSerialDevice);
}

void ConnectionControl::open(ConnectionView &view)
{
    if (refuseSharedDevice(view))
        return;
    openSerial(view);
    openPlc(view);
}

// Both protocols on one line would garble each other, and the second open would fail in a
// way that names neither link.
bool ConnectionControl::refuseSharedDevice(const ConnectionView &view)
{
    const QString plcDevice = plc_.serialDevice();
    if (plcDevice.isEmpty() || view.selectedModelCode() < 0)
        return false;
    const int port = portNumberOfEntry(view.portListText());
    const QString portDevice = ports_.devicePath(port);
    if (portDevice.isEmpty() || canonicalDevice(portDevice) != canonicalDevice(plcDevice))
        return false;
    dialogs_.showInformation(informationText(
        PlcError(QStringLiteral("PLC のデバイス %1 とリモートユニットのポート COM%2 (%3) は同じデバイスです: "
                                "1 つのデバイスを両方には使えません")
                     .arg(plcDevice)
                     .arg(port)
                     .arg(portDevice))));
    return true;
}

void ConnectionControl::openSerial(ConnectionView &view)
{
    view.setLineDetectorEnabled(false);
    // An open port stays open: reopening it would drop DTR and RTS and the input that waits.
    if (!port_.isOpen()) {
        const int number = portNumberOfEntry(view.portListText());
        try {
            port_.open(ports_.devicePath(number));
        } catch (const std::exception &error) {
            // The box says no more than it always did; the log says why.
            qCInfo(lcRemote).noquote() << "COM" + QString::number(number) << exceptionMessage(error);
            dialogs_.showPlain(QStringLiteral("ComPort Open Error"));
        }
    }
    if (port_.isOpen())
        view.setLineDetectorEnabled(true);
    // The port list is enabled exactly while the port is closed, whatever happened before.
    view.setPortListEnabled(!port_.isOpen());
}

void ConnectionControl::openPlc(ConnectionView &view)
{
    const std::int32_t code = view.selectedModelCode();
    if (code < 0)
        return;
    plc_.setPeer(QStringLiteral("USB"));
    plc_.setModel(code);
    runInformationGuarded(dialogs_, [&] {
        plc_.connect();
        const bool active = plc_.isActive();
        view.setModelListEnabled(!active);
        view.setMonitorTimerEnabled(active);
    });
}

void ConnectionControl::close(ConnectionView &view)
{
    if (plc_.isActive()) {
        plc_.disconnect();
        view.setModelListEnabled(!plc_.isActive());
    }
    port_.close();
    view.setPortListEnabled(true);
}

void ConnectionControl::shutdown()
{
    if (plc_.isActive())
        plc_.disconnect();
    port_.close();
}

} // namespace orvanel
