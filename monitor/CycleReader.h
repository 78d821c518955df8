#pragma once

#include "monitor/MonitorCycle.h"

#include <chrono>
#include <functional>

namespace orvanel {

class PlcAccess;

// The reads of the monitor cycles, on the PLC link's thread. It plans them when the head,
// the list or the link's cost changes, never in an ordinary cycle (see planReads), reads
// the requests one after the other, and leaves out for good the listed relays the PLC
// refuses as out of its range.
//
// Threads: the link's.
class CycleReader {
public:
    using Clock = std::function<std::int64_t()>; // milliseconds
    // The reads of one cycle hold its rhythm; a PLC slower than this together ends the
    // cycle as a failing read does.
    static constexpr std::chrono::milliseconds kReadTimeLimit { 2000 };

    explicit CycleReader(Clock clock = {});

    // The words of the window and the listed relays, in as few requests as the link makes
    // cheapest. A failing read, and reads that took longer than kReadTimeLimit together,
    // throw PlcError; a request the PLC refuses as out of its range (PlcRangeError) leaves
    // the listed relays it carried unread from then on, and the reads begin again without
    // them.
    CycleReads read(PlcAccess &plc, const ReadOrder &order);

private:
    void planFor(PlcAccess &plc, const ReadOrder &order);
    bool readRequests(PlcAccess &plc, std::int64_t start, std::vector<std::uint16_t> &words);
    bool leaveOutRefusedRequest(PlcAccess &plc);

    Clock clock_;
    std::shared_ptr<const ReadPlan> plan_;
    RelayNumber plannedHead_ = 0;
    ReadCost plannedCost_;
    std::shared_ptr<const std::vector<RelayNumber>> plannedList_;
    std::vector<RelayNumber> refused_; // listed relays the PLC refused as out of its range
    std::size_t readingRequest_ = 0;
    std::vector<QString> notices_; // told with the next reads that complete
    bool unreadTold_ = false;
};

} // namespace orvanel
