/*
 * Compares the device list held in the check's state with a revised one and tells which devices
 * must be checked again, and why. listChanges pairs each revised device with an old one: first by
 * the same relay and comment, then by a comment that moved from another relay, and last by the
 * relay alone. recheckReasons takes those changes, filters them through needsRecheck and groups
 * their texts by device. The state is only read; applying the revision is left to the caller.
 */
#include "history/ListRevision.h"

#include "history/CheckState.h"

#include <QHash>
#include <QSet>

namespace orvanel {

namespace {

// The device of each comment that one list holds at one device only.
QHash<QString, RelayNumber> uniqueSignals(const std::vector<std::pair<QString, RelayNumber>> &listed)
{
    QHash<QString, RelayNumber> unique;
    QSet<QString> repeated;
    for (const auto &[comment, relay] : listed) {
        // Without the repeated set a third occurrence would look new: the second removes the
        // comment from unique, and the third would insert it again.
        if (repeated.contains(comment))
            continue;
        if (unique.contains(comment)) {
            unique.remove(comment);
            repeated.insert(comment);
        } else {
            unique.insert(comment, relay);
        }
    }
    return unique;
}

// A field that is empty in either list is not reported, so a list that lacks a column produces no
// changes for it. One device can yield up to four changes, in the order of the table.
void compareDetails(
    std::vector<ListChange> &changes, RelayNumber relay, const IoDetails &before, const IoDetails &after)
{
    const std::pair<ListChangeKind, QString IoDetails::*> fields[] = {
        { ListChangeKind::TypeChanged, &IoDetails::type },
        { ListChangeKind::TerminalChanged, &IoDetails::terminal },
        { ListChangeKind::PanelChanged, &IoDetails::panel },
        { ListChangeKind::DrawingChanged, &IoDetails::drawing },
    };
    for (const auto &[kind, field] : fields)
        if (!(before.*field).isEmpty() && !(after.*field).isEmpty() && before.*field != after.*field)
            changes.push_back({ kind, relay, -1, before.*field, after.*field });
}

} // namespace

// For Added the answer here isn't final: recheckReasons still includes an added device that has a
// history.
bool needsRecheck(ListChangeKind kind)
{
    return kind != ListChangeKind::Added && kind != ListChangeKind::Removed
        && kind != ListChangeKind::DrawingChanged;
}

QString changeKindText(ListChangeKind kind)
{
    switch (kind) {
    case ListChangeKind::Added:
        return QStringLiteral("追加");
    case ListChangeKind::Removed:
        return QStringLiteral("削除");
    case ListChangeKind::Readdressed:
        return QStringLiteral("移動");
    case ListChangeKind::CommentChanged:
        return QStringLiteral("コメント変更");
    case ListChangeKind::TypeChanged:
        return QStringLiteral("種別変更");
    case ListChangeKind::TerminalChanged:
        return QStringLiteral("端子変更");
    case ListChangeKind::PanelChanged:
        return QStringLiteral("盤変更");
    case ListChangeKind::DrawingChanged:
        break;
    }
    return QStringLiteral("図面変更");
}

QString changeText(const ListChange &change)
{
    // The three texts are filled in by one arg call, so a "%1" inside a comment is kept as text
    // and not replaced in turn.
    const auto was = [&change](const char16_t *what) {
        return QStringLiteral("%1 %2 → %3").arg(QString::fromUtf16(what), change.before, change.after);
    };
    switch (change.kind) {
    case ListChangeKind::Added:
        return QStringLiteral("追加 %1").arg(change.after);
    case ListChangeKind::Removed:
        return QStringLiteral("削除 %1").arg(change.before);
    case ListChangeKind::Readdressed:
        // Only the old device is named, because the comment is the same at both places and callers
        // have the new relay in change.relay.
        return QStringLiteral("%1 から移動").arg(relayText(change.from));
    case ListChangeKind::CommentChanged:
        return was(u"コメント");
    case ListChangeKind::TypeChanged:
        return was(u"種別");
    case ListChangeKind::TerminalChanged:
        return was(u"端子");
    case ListChangeKind::PanelChanged:
        return was(u"盤");
    case ListChangeKind::DrawingChanged:
        break;
    }
    return was(u"図面");
}

std::vector<ListChange> listChanges(const CheckState &state, std::span<const ListedDevice> revised)
{
    std::vector<ListChange> changes;
    // With no old list there is nothing to compare, so a first list isn't reported as all
    // additions.
    const std::span<const DeviceCheck> listed = state.listed();
    if (listed.empty())
        return changes;
    std::vector<std::pair<QString, RelayNumber>> oldSignals;
    // The pointers here and in revisedOf refer to the caller's data and are used only during this
    // call. If a relay is listed twice, the later row wins.
    QHash<RelayNumber, const DeviceCheck *> old;
    for (const DeviceCheck &device : listed) {
        old.insert(device.relay, &device);
        oldSignals.emplace_back(device.comment, device.relay);
    }
    std::vector<std::pair<QString, RelayNumber>> newSignals;
    QHash<RelayNumber, const ListedDevice *> revisedOf;
    for (const ListedDevice &device : revised) {
        revisedOf.insert(device.relay, &device);
        newSignals.emplace_back(device.comment, device.relay);
    }
    const QHash<QString, RelayNumber> oldRelayOf = uniqueSignals(oldSignals);
    const QHash<QString, RelayNumber> newRelayOf = uniqueSignals(newSignals);
    // A signal moved from the old device when the revised list no longer has it there.
    const auto movedFrom = [&](const ListedDevice &device) -> const DeviceCheck * {
        // The comment must stand at exactly one device in each list; a repeated one is missing
        // from the maps and can't be followed. A swap counts as two moves: if 1 is "A" and 2 is
        // "B" and the revised list has them the other way round, each is found at the other's old
        // relay, where a different comment now stands.
        const auto from = oldRelayOf.constFind(device.comment);
        if (from == oldRelayOf.cend() || *from == device.relay
            || newRelayOf.value(device.comment, -1) != device.relay)
            return nullptr;
        const ListedDevice *there = revisedOf.value(*from);
        return there == nullptr || there->comment != device.comment ? old.value(*from) : nullptr;
    };

    // The move is tested before the changed comment. If "A" goes from relay 1 to relay 2, which
    // used to hold "B", relay 2 is reported as Readdressed from 1 and not as CommentChanged.
    for (const ListedDevice &device : revised) {
        const DeviceCheck *before = old.value(device.relay);
        if (before != nullptr && before->comment == device.comment) {
            compareDetails(changes, device.relay, before->details, device.details);
        } else if (const DeviceCheck *from = movedFrom(device)) {
            changes.push_back(
                { ListChangeKind::Readdressed, device.relay, from->relay, from->comment, device.comment });
            // Details are compared with those of the old relay, since they belong to the signal
            // that moved. A new terminal then adds a second change for the same device.
            compareDetails(changes, device.relay, from->details, device.details);
        } else if (before != nullptr) {
            changes.push_back(
                { ListChangeKind::CommentChanged, device.relay, -1, before->comment, device.comment });
            compareDetails(changes, device.relay, before->details, device.details);
        } else {
            changes.push_back({ ListChangeKind::Added, device.relay, -1, {}, device.comment });
        }
    }
    for (const DeviceCheck &device : listed) {
        // A signal that moved was already reported at its new relay, so its old relay isn't also
        // Removed: "A" at 5 before and at 7 now gives one Readdressed change. The -1 stands for a
        // comment that is absent or repeated, which never counts as moved. Relays still in the
        // revised list were handled by the loop above.
        const RelayNumber movedTo = newRelayOf.value(device.comment, -1);
        const bool moved
            = movedTo >= 0 && movedTo != device.relay && oldRelayOf.value(device.comment, -1) == device.relay;
        if (!revisedOf.contains(device.relay) && !moved)
            changes.push_back({ ListChangeKind::Removed, device.relay, -1, device.comment, {} });
    }
    return changes;
}

// Devices come out in the order of their first relevant change, each once, with its texts in the
// order of the changes.
std::vector<std::pair<RelayNumber, QStringList>> recheckReasons(
    const CheckState &state, std::span<const ListChange> changes)
{
    std::vector<std::pair<RelayNumber, QStringList>> reasons;
    // Holds positions in reasons rather than pointers, which would dangle when the vector grows.
    QHash<RelayNumber, std::size_t> at;
    for (const ListChange &change : changes) {
        const DeviceCheck *known = state.device(change.relay);
        // An added device with recorded edges or a mark has earlier results, so it is included;
        // one with neither is skipped.
        const bool seenBefore = known != nullptr && (known->edges > 0 || known->mark.kind != MarkKind::None);
        if (!needsRecheck(change.kind) && !(change.kind == ListChangeKind::Added && seenBefore))
            continue;
        if (!at.contains(change.relay)) {
            at.insert(change.relay, reasons.size());
            reasons.emplace_back(change.relay, QStringList());
        }
        // A device that moved and also got a new terminal ends up with one pair holding two texts.
        reasons[at.value(change.relay)].second << changeText(change);
    }
    return reasons;
}

} // namespace orvanel
