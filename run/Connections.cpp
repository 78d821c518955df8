#include "run/Connections.h"

#include "core/Dialogs.h"
#include "core/ErrorReport.h"
#include "core/Logging.h"
#include "plc/PlcAccess.h"
#include "remote/RemotePort.h"
#include "run/LinkThread.h"

#include <QFileInfo>
#include <optional>

namespace orvanel {

namespace {

// What fails before the disconnect is logged, and the disconnect still comes.
void runBeforeDisconnect(const Connections::BeforeDisconnect &before, PlcAccess &plc)
{
    if (!before)
        return;
    try {
        before(plc);
    } catch (const PlcInterrupted &) {
        throw;
    } catch (const std::exception &error) {
        qCWarning(lcPlc).noquote() << "before disconnecting:" << exceptionMessage(error);
    }
}

// The device a path stands for, links (such as /dev/serial/by-id/...) followed.
QString canonicalDevice(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

} // namespace

Connections::Connections(
    LinkThread &link, QString plcDevice, RemotePort &port, Dialogs &dialogs, PortMap ports)
    : link_(link)
    , plcDevice_(std::move(plcDevice))
    , port_(port)
    , dialogs_(dialogs)
    , ports_(std::move(ports))
{
}

QStringList Connections::portEntries(const IniFile &settings)
{
    ports_ = PortMap::fromSettings(settings);
    return buildPortList(ports_, canOpenSerialDevice);
}

void Connections::open(ConnectionView &view, const PlcOpenFailed &failed)
{
    if (refuseSharedDevice(view))
        return;
    openSerial(view);
    openPlc(view, failed);
}

// Both protocols on one line would garble each other, and the second open would fail in a
// way that names neither link.
bool Connections::refuseSharedDevice(const ConnectionView &view)
{
    const QString &plcDevice = plcDevice_;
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

void Connections::openSerial(ConnectionView &view)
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

// A connect that CLOSE or the end interrupted says nothing: whoever interrupted knows.
void Connections::openPlc(ConnectionView &view, const PlcOpenFailed &failed)
{
    const std::int32_t code = view.selectedModelCode();
    if (code < 0)
        return;
    link_.ask<bool>(
        [code](PlcAccess &plc) {
            plc.setPeer(QStringLiteral("USB"));
            plc.setModel(code);
            plc.connect();
            return plc.isActive();
        },
        [this, &view, failed](const LinkAnswer<bool> &answer) {
            runInformationGuarded(dialogs_, [&] {
                try {
                    if (answer.failure)
                        std::rethrow_exception(answer.failure);
                } catch (const PlcInterrupted &) {
                    return;
                } catch (const std::exception &error) {
                    if (failed && failed(error))
                        return;
                    throw;
                }
                view.setModelListEnabled(!answer.value);
                view.setMonitorTimerEnabled(answer.value);
            });
        });
}

void Connections::close(ConnectionView &view, BeforeDisconnect before)
{
    link_.interrupt();
    link_.ask<std::optional<bool>>(
        [before = std::move(before)](PlcAccess &plc) -> std::optional<bool> {
            if (!plc.isActive())
                return std::nullopt;
            runBeforeDisconnect(before, plc);
            plc.disconnect();
            return plc.isActive();
        },
        [this, &view](const LinkAnswer<std::optional<bool>> &answer) {
            runGuarded(dialogs_, [&] {
                if (answer.failure)
                    std::rethrow_exception(answer.failure);
                if (answer.value)
                    view.setModelListEnabled(!*answer.value);
            });
        });
    port_.close();
    view.setPortListEnabled(true);
}

void Connections::shutdown(BeforeDisconnect before)
{
    link_.end([before = std::move(before)](PlcAccess &plc) {
        if (!plc.isActive())
            return;
        runBeforeDisconnect(before, plc);
        plc.disconnect();
    });
    port_.close();
}

} // namespace orvanel
