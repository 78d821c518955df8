#pragma once

#include "monitor/CycleReader.h"
#include "monitor/MonitorCycle.h"
#include "plc/PlcAccess.h"

namespace orvanel::test {

// The monitor cycle with its reads made on the test's own thread, one after the other as
// the link's thread and the window's make them in the run.
class OneThreadCycle : public MonitorCycle {
public:
    OneThreadCycle(PlcAccess &plc, const CommentLookup &comments, CycleReader::Clock clock = {})
        : MonitorCycle(comments)
        , plc_(plc)
        , reader_(std::move(clock))
    {
    }

    // Throws what the reads throw, nothing stored.
    CycleResult run(MonitorView &view)
    {
        if (!plc_.isActive()) {
            readsStopped();
            return CycleResult::LinkDown;
        }
        CycleReads reads;
        try {
            reads = reader_.read(plc_, order(view));
        } catch (...) {
            readsStopped();
            throw;
        }
        return apply(view, reads);
    }

private:
    PlcAccess &plc_;
    CycleReader reader_;
};

} // namespace orvanel::test
