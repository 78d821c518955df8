#pragma once

#include "run/LinkThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace orvanel::test {

// Until the PLC link has answered every call asked of it, and the answers were handled:
// only those, no other event runs meanwhile. Fails the test after a minute.
inline void waitForLink(LinkThread &link)
{
    const QDeadlineTimer deadline(60000);
    while (link.busy()) {
        QCoreApplication::sendPostedEvents(&link, QEvent::MetaCall);
        if (deadline.hasExpired()) {
            ADD_FAILURE() << "the PLC link did not answer within a minute";
            return;
        }
        if (link.busy())
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

} // namespace orvanel::test
