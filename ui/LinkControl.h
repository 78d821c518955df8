#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace orvanel {

class IniFile;

// What OPEN and CLOSE read from and set in the window.
class ConnectionView {
public:
    virtual ~ConnectionView() = default;
    virtual QString portListText() const = 0; // portList's current text
    virtual std::int32_t selectedModelCode() const = 0; // -1 when no model is selected
    virtual void setPortListEnabled(bool enabled) = 0;
    virtual void setModelListEnabled(bool enabled) = 0;
    virtual void setMonitorTimerEnabled(bool enabled) = 0;
    // The line detector of the remote link.
    virtual void setLineDetectorEnabled(bool enabled) = 0;
};

// The two links as the window drives them; the program's start decides what stands
// behind them.
class LinkControl {
public:
    virtual ~LinkControl() = default;
    // The port list's entries for the serial ports the settings name or the system has.
    virtual QStringList portEntries(const IniFile &settings) = 0;
    virtual void open(ConnectionView &view) = 0; // OPEN
    virtual void close(ConnectionView &view) = 0; // CLOSE
    // At program end: the PLC link, then the port.
    virtual void shutdown() = 0;
};

} // namespace orvanel
