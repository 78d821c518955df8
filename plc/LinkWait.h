#pragma once

#include <QDeadlineTimer>
#include <chrono>
#include <functional>

namespace orvanel {

// Whether whoever called on the PLC link gave the call up (CLOSE, the end of the run);
// asked on the link's thread between the short slices of every wait on the link.
using Interruption = std::function<bool()>;

// How long a wait on the link runs before it asks again whether it was given up.
inline constexpr std::chrono::milliseconds kWaitSlice { 20 };

// Waits by wait(ms) in slices of at most kWaitSlice until it returns true (true), or the
// deadline passes (false). Throws PlcInterrupted as soon as interrupted says so.
bool waitInSlices(
    const std::function<bool(int ms)> &wait, const QDeadlineTimer &deadline, const Interruption &interrupted);

// Throws PlcInterrupted when interrupted says so.
void stopIfInterrupted(const Interruption &interrupted);

} // namespace orvanel
