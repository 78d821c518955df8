#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace orvanel::test {

// The real orvanel-plcsim program, listening on a free loopback port (or, with the option
// --serial, serving a serial device) and driven through its standard input, with its trace
// on. Failures throw std::runtime_error.
class PlcSimulatorProcess {
public:
    static constexpr const char *kHost = "127.0.0.1";

    // Extra options, such as {"--idle-timeout", "0.2"} or {"--serial", path}.
    explicit PlcSimulatorProcess(QStringList options = {});
    ~PlcSimulatorProcess();

    quint16 port() const { return port_; }

    // One console command; returns its answer line ("ok", "ok 1").
    std::string command(const QString &line);
    // Waits for a line that the simulator prints by itself, such as "serving ...".
    void awaitLine(const QString &prefix);
    // The requests the simulator received since it started or since the previous call.
    std::vector<std::string> received();

    // Ends the program at once, as a PLC that is switched off.
    void kill();
    // Starts it again on the same port or device.
    void restart();

private:
    void start(quint16 port);
    QString readLine();

    QStringList options_;
    QProcess process_;
    quint16 port_ = 0;
    QStringList trace_;
};

} // namespace orvanel::test
