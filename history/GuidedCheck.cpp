/*
 * Walks an engineer through the listed devices one at a time, holding only the awaited relay and
 * the mark it had when it came up. Progress is read afresh from the CheckState passed in, so the
 * guide has no results of its own to keep in step. The QObject wrapper runs the same follow step
 * on each model signal it connects to, and emits stepChanged only if the step differs from the one
 * last told or a device was completed. The Checklist is held by reference and must outlive it.
 */
#include "history/GuidedCheck.h"

#include "history/Checklist.h"

namespace orvanel {

namespace {

bool isListed(const CheckState &state, int index)
{
    return index >= 0 && std::size_t(index) < state.listed().size();
}

// Not yet seen both ways: never, or since a revised list set it back.
bool awaitsEdges(CheckResult result)
{
    return result == CheckResult::Unchecked || result == CheckResult::Recheck;
}

} // namespace

void CheckGuide::next(const CheckState &state)
{
    const std::span<const DeviceCheck> listed = state.listed();
    const int at = awaited_ ? state.indexOf(*awaited_) : -1;
    // Begins just after the awaited device, or at the top when none is awaited or it left the
    // list. With 5 listed and index 3 awaited, the order is 4, 0, 1, 2, 3.
    const std::size_t start = isListed(state, at) ? std::size_t(at) + 1 : 0;
    for (std::size_t step = 0; step < listed.size(); ++step) {
        const DeviceCheck &device = listed[(start + step) % listed.size()];
        // The round ends on the awaited device itself; skipping it lets the guide end when nothing
        // else is left.
        if (awaitsEdges(device.result()) && device.relay != awaited_) {
            await(device);
            return;
        }
    }
    awaited_.reset();
}

bool CheckGuide::pick(const CheckState &state, RelayNumber relay)
{
    const int index = state.indexOf(relay);
    if (!isListed(state, index))
        return false;
    const DeviceCheck &device = state.listed()[std::size_t(index)];
    const CheckResult result = device.result();
    if (!awaitsEdges(result) && result != CheckResult::OnHold)
        return false;
    await(device);
    return true;
}

void CheckGuide::await(const DeviceCheck &device)
{
    awaited_ = device.relay;
    markWhenAwaited_ = device.mark;
}

// Needs awaited_ to be set, which follow checks first.
bool CheckGuide::givesWay(const CheckState &state) const
{
    const int index = state.indexOf(*awaited_);
    if (!isListed(state, index))
        return true;
    const DeviceCheck &device = state.listed()[std::size_t(index)];
    switch (device.result()) {
    case CheckResult::Unchecked:
    case CheckResult::Recheck:
        return false;
    case CheckResult::OnHold:
        // A device picked while held stays awaited as long as its mark is the one it came up with.
        return device.mark != markWhenAwaited_;
    default:
        return true;
    }
}

std::optional<RelayNumber> CheckGuide::follow(const CheckState &state)
{
    if (!awaited_ || !givesWay(state))
        return std::nullopt;
    // Read before next(), which overwrites awaited_.
    const DeviceCheck *device = state.device(*awaited_);
    const std::optional<RelayNumber> done
        = device != nullptr && device->result() == CheckResult::Done ? awaited_ : std::nullopt;
    next(state);
    return done;
}

// A device seen ON already (earlier in the check, or just now) waits for its OFF.
std::optional<GuideStep> CheckGuide::step(const CheckState &state) const
{
    const DeviceCheck *device = awaited_ ? state.device(*awaited_) : nullptr;
    if (device == nullptr)
        return std::nullopt;
    // During a recheck (since not negative) only an ON seen in it counts, so the earlier firstOn
    // is ignored.
    const qint64 seenOn = device->recheck.since >= 0 ? device->recheck.firstOn : device->firstOn;
    return GuideStep { device->relay, device->comment, seenOn >= 0 ? Awaiting::Off : Awaiting::On };
}

GuidedCheck::GuidedCheck(const Checklist &checklist, QObject *parent)
    : QObject(parent)
    , checklist_(checklist)
{
    // The model tells every change of a listed device: its edges and marks as changed or
    // removed rows, a new list or check as a reset.
    connect(&checklist, &Checklist::dataChanged, this, &GuidedCheck::follow);
    connect(&checklist, &Checklist::rowsRemoved, this, &GuidedCheck::follow);
    connect(&checklist, &Checklist::rowsInserted, this, &GuidedCheck::follow);
    connect(&checklist, &Checklist::modelReset, this, &GuidedCheck::follow);
}

std::optional<GuideStep> GuidedCheck::step() const
{
    return guide_.step(checklist_.state());
}

void GuidedCheck::next()
{
    guide_.next(checklist_.state());
    tell(std::nullopt);
}

bool GuidedCheck::pick(RelayNumber relay)
{
    if (!guide_.pick(checklist_.state(), relay))
        return false;
    tell(std::nullopt);
    return true;
}

void GuidedCheck::follow()
{
    const std::optional<RelayNumber> done = guide_.follow(checklist_.state());
    if (done || step() != told_)
        tell(done);
}

void GuidedCheck::tell(std::optional<RelayNumber> done)
{
    // Stored before the signal, so a slot that leads back into follow compares with the new step.
    told_ = step();
    emit stepChanged(done);
}

QString awaitingText(Awaiting awaiting)
{
    return awaiting == Awaiting::On ? QStringLiteral("ON を待っています")
                                    : QStringLiteral("OFF を待っています");
}

} // namespace orvanel
