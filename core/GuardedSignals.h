#pragma once

#include "core/ErrorReport.h"

#include <QObject>
#include <utility>

namespace orvanel {

namespace detail {

// A slot with the handler's own parameters, so that Qt passes it as many of the signal's
// arguments as the handler takes.
template <class Handler, class... Args>
auto guardedSlot(Dialogs &dialogs, Handler handler, void (Handler::*)(Args...) const)
{
    return [&dialogs, handler = std::move(handler)](
               Args... args) { runGuarded(dialogs, [&] { handler(std::forward<Args>(args)...); }); };
}

} // namespace detail

// Connects a signal to a handler that runs under the one guard, so that an exception the
// handler lets through becomes the general error report and never reaches the event
// loop. The handler is a lambda taking the signal's first arguments, or none.
template <class Sender, class Signal, class Handler>
void connectGuarded(Dialogs &dialogs, Sender *sender, Signal signal, QObject *context, Handler handler)
{
    QObject::connect(
        sender, signal, context, detail::guardedSlot(dialogs, std::move(handler), &Handler::operator()));
}

} // namespace orvanel
