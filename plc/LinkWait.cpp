/*
 * Cuts a blocking wait into short slices, so that a call given up ends it by an exception even
 * when the deadline is far off or absent.
 */
#include "plc/LinkWait.h"

#include "core/Errors.h"

#include <algorithm>

namespace orvanel {

void stopIfInterrupted(const Interruption &interrupted)
{
    if (interrupted && interrupted())
        throw PlcInterrupted(QStringLiteral("PLC との通信を中断しました"));
}

bool waitInSlices(
    const std::function<bool(int ms)> &wait, const QDeadlineTimer &deadline, const Interruption &interrupted)
{
    for (;;) {
        stopIfInterrupted(interrupted);
        // remainingTime() is -1 for a timer without end, so that case must not reach std::min.
        const qint64 slice = deadline.isForever()
            ? kWaitSlice.count()
            : std::min<qint64>(deadline.remainingTime(), kWaitSlice.count());
        if (wait(static_cast<int>(slice)))
            return true;
        if (deadline.hasExpired())
            return false;
    }
}

} // namespace orvanel
