/*
 * Turns termination signals into an orderly end with a deadline behind it. The handler only notes
 * the signal and writes one byte to each of two socket pairs: one wakes the event loop, which runs
 * endRun, the other a separate thread that can end the process even while the event loop is stuck.
 */
#include "ui/TerminationSignals.h"

#include "ui/QtDialogs.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace orvanel {

namespace {

constexpr int kTerminationSignals[] = { SIGTERM, SIGINT, SIGHUP };

volatile std::sig_atomic_t signalReceived = 0;
// The handler writes to [0] of each pair; the event loop and the deadline read [1].
int loopWakeup[2] = { -1, -1 };
int deadlineStart[2] = { -1, -1 };

void onTerminationSignal(int signal)
{
    // Only the first signal counts, so a second Ctrl+C changes neither deadline nor exit status.
    if (signalReceived != 0)
        return;
    signalReceived = signal;
    const char byte = 1;
    [[maybe_unused]] const auto toLoop = ::write(loopWakeup[0], &byte, 1);
    [[maybe_unused]] const auto toDeadline = ::write(deadlineStart[0], &byte, 1);
}

// Waits for the first signal, then gives the ordinary end its time.
void enforceDeadline()
{
    char byte = 0;
    for (;;) {
        const ssize_t count = ::read(deadlineStart[1], &byte, 1);
        if (count > 0)
            break;
        if (count < 0 && errno == EINTR)
            continue;
        return;
    }
    // An ordinary end within this time takes the thread with it. Otherwise SIGTERM, 15, gives
    // status 143.
    std::this_thread::sleep_for(kEndDeadline);
    ::_exit(128 + signalReceived);
}

} // namespace

int endingSignal()
{
    return signalReceived;
}

void endRun(QtDialogs &dialogs)
{
    dialogs.stopAsking();
    QCoreApplication::exit(0);
}

void endOnTerminationSignals(QtDialogs &dialogs, QObject *owner)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, loopWakeup) != 0
        || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, deadlineStart) != 0)
        return;
    std::thread(enforceDeadline).detach();
    auto *notifier = new QSocketNotifier(loopWakeup[1], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [notifier, &dialogs] {
        // The byte stays unread, so an enabled notifier would keep firing.
        notifier->setEnabled(false);
        endRun(dialogs);
    });
    // Handlers come last, once both pairs exist to be written to.
    struct sigaction action { };
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kTerminationSignals)
        sigaction(signal, &action, nullptr);
}

} // namespace orvanel
