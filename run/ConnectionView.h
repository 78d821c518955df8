#pragma once

#include <QString>
#include <cstdint>

namespace orvanel {

// What OPEN and CLOSE read from and set in the window.
//
// Threads: the window's.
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

} // namespace orvanel
