#pragma once

#include "monitor/LinkStatus.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <span>
#include <vector>

namespace orvanel {

// One line of the record as a browser shows it.
struct LiveChange {
    enum class Kind { On, Off, StartOn }; // StartOn: ON when the record (re)starts, no edge
    qint64 time = 0; // milliseconds since the epoch
    QString relay; // "0003"
    Kind kind = Kind::On;
    QString comment;
};

// A device of the checklist. In the list of devices not 済 it has its result and its
// mark's note too; the guide names a device by relay and comment only.
struct UncheckedDevice {
    QString device;
    QString comment;
    QString result {}; // "未", "保留", "NG", "対象外" or "要再確認"
    QString note {};
    bool operator==(const UncheckedDevice &) const = default;
};

// How far the checklist has come.
struct LiveChecklist {
    int checked = 0; // 済 and 対象外
    int total = 0;
    // The first devices not 済 (unchecked, held, NG, 対象外), in list order; a message
    // carries kMaxUncheckedSent of them and counts the rest (notDone in all).
    std::vector<UncheckedDevice> unchecked;
    int notDone = 0;
    // The devices that became 済 last, newest first, at most kMaxDoneSent: one that became
    // 済 with the awaited one (a short) can still be marked NG.
    std::vector<UncheckedDevice> done {};
    bool operator==(const LiveChecklist &) const = default;
};

// The check has no device left that awaits its edges: what remains of it.
struct LiveFinished {
    int failed = 0; // NG
    int onHold = 0; // 保留
    bool operator==(const LiveFinished &) const = default;
};

// The guided check as the phone shows it.
struct LiveGuide {
    std::optional<UncheckedDevice> awaited;
    QString awaiting; // "ON" or "OFF"
    // The device that became 済 just before, for the page's chime; the server sends it once.
    std::optional<UncheckedDevice> done;
    // Without an awaited device: the check is through (the page says so, not its prompt).
    std::optional<LiveFinished> finished {};
    bool operator==(const LiveGuide &) const = default;
};

// A page's mark as the checklist took it: the page shows it as the confirmation.
struct LiveMark {
    QString relay; // "0006"
    QString comment;
    QString mark; // "excluded", "failed", "onHold" or "cancel", as the page asked
    QString note;
    QString who;
    QString result; // the device's result now: "済", "NG", "対象外", "保留", "未", "要再確認"
};

// A wiring suspect that stands, as a browser shows it.
struct LiveSuspect {
    QString kind; // "wrong-device", "moving-together" or "chattering"
    QString relay; // "0013"
    QString other; // the awaited device or the pair's other one; empty for chattering
    QString reason; // "0013 が変化しました (確認中: 0012)"
    qint64 time = 0; // when it was found, milliseconds since the epoch
    bool operator==(const LiveSuspect &) const = default;
};

// Bounds of what one message carries, so that a huge comment table cannot make one huge.
inline constexpr int kMaxUncheckedSent = 200;
inline constexpr int kMaxCommentSent = 120; // characters
inline constexpr int kRecentChanges = 50;
inline constexpr int kMaxReasonSent = 200; // characters
inline constexpr int kMaxRangesSent = 20;
inline constexpr int kMaxDoneSent = 10;
inline constexpr int kMaxNamesSent = 50;

// What the cycles watch: the window at the head device, and the listed relays as a count
// and ranges in relay order (a message carries kMaxRangesSent of them and counts the rest).
struct LiveWatched {
    RelayRange window { 0, 0 };
    int listed = 0;
    std::vector<RelayRange> ranges;
    bool operator==(const LiveWatched &) const = default;
};
inline constexpr int kMaxSuspectsSent = 50;

// The messages of the /live WebSocket, compact JSON text (docs/live-messages.md).
// On connecting: the last changes (oldest first), the whole checklist, whether the cycles
// read the PLC and what they watch, the guided check (without a device done), the name
// of the browser's phone and the names the check knows.
QByteArray helloMessage(std::span<const LiveChange> recent, const LiveChecklist &checklist,
    const LinkStatus &monitor, const LiveWatched &watched, const LiveGuide &guide = {},
    const QString &phoneName = {}, const QStringList &names = {});
// The changes one monitor cycle found, in scan order, with the checklist's count.
QByteArray changesMessage(std::span<const LiveChange> changes, const LiveChecklist &checklist);
// The checklist changed: its count and the devices still unchecked.
QByteArray checklistMessage(const LiveChecklist &checklist);
// The suspects that stand, newest first: the first kMaxSuspectsSent and a count of the rest;
// raised when one of them stands since the last such message (the page alarms).
QByteArray suspectsMessage(std::span<const LiveSuspect> suspects, bool raised = false);
// A monitor cycle ran.
QByteArray beatMessage();
// Nothing else was sent for a while; the link is alive.
QByteArray idleMessage();
// The device the guided check awaits now, and the one it just saw done.
QByteArray guideMessage(const LiveGuide &guide);
// The phone's own name, as its marks are recorded; empty until the page sent one.
QByteArray phoneMessage(const QString &name);
// The page's mark was taken: what it did.
QByteArray markedMessage(const LiveMark &mark);
// The names the check knows, for a phone's holder to pick: the first kMaxNamesSent.
QByteArray namesMessage(const QStringList &names);
// The page's request was not taken, and why.
QByteArray refusedMessage(const QString &reason);
// Whether the cycles read the PLC changed: 監視中, 停止 with its reason, 再接続中.
QByteArray monitorMessage(const LinkStatus &monitor);
// The head device or the list of watched relays changed.
QByteArray watchedMessage(const LiveWatched &watched);

} // namespace orvanel
