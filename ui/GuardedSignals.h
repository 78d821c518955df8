#pragma once

#include "core/ErrorReport.h"

#include <QObject>
#include <type_traits>
#include <utility>

namespace orvanel {

// Connects a signal to a handler that runs under the one guard, so that an exception the
// handler lets through becomes the general error report and never reaches the event
// loop. The handler takes the signal's arguments, or none.
template <class Sender, class Signal, class Handler>
void connectGuarded(Dialogs &dialogs, Sender *sender, Signal signal, QObject *context, Handler handler)
{
    QObject::connect(sender, signal, context, [&dialogs, handler = std::move(handler)](const auto &...args) {
        runGuarded(dialogs, [&] {
            if constexpr (std::is_invocable_v<const Handler &, decltype(args)...>)
                handler(args...);
            else
                handler();
        });
    });
}

} // namespace orvanel
