#pragma once

#include "monitor/RelayNumbers.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace orvanel {

class CheckState;

// The columns of a designer's I/O list beyond device and comment: the check keeps them
// with each device, prints them and compares them when the list is revised.
struct IoDetails {
    QString type; // 種別: 入力, 出力
    QString terminal; // 端子
    QString drawing; // 図面
    QString panel; // 盤
    bool empty() const
    {
        return type.isEmpty() && terminal.isEmpty() && drawing.isEmpty() && panel.isEmpty();
    }
    bool operator==(const IoDetails &) const = default;
};

// A device that a revised list set back to 要再確認: since when and why, and its first ON
// and OFF since then. It is 済 again once seen both ways.
struct Recheck {
    qint64 since = -1; // -1 for a device never set back
    QString reason;
    qint64 firstOn = -1;
    qint64 firstOff = -1;
    bool pending() const { return since >= 0 && (firstOn < 0 || firstOff < 0); }
    bool operator==(const Recheck &) const = default;
};

enum class ListChangeKind : std::uint8_t {
    Added = 1,
    Removed,
    Readdressed, // the same signal at another device
    CommentChanged,
    TypeChanged,
    TerminalChanged,
    PanelChanged,
    DrawingChanged,
};

struct ListChange {
    ListChangeKind kind = ListChangeKind::Added;
    RelayNumber relay = 0; // as the revised list has it (a removed device: as the old one had it)
    RelayNumber from = -1; // a readdressed signal's device before
    QString before; // the comment, type, terminal, panel or drawing before
    QString after;
    bool operator==(const ListChange &) const = default;
};

// A change of a device's signal, its wiring or its place sets it back to 要再確認; a new
// drawing page does not, nor does a device leaving the list. A device added is 未 like any
// new one, or 要再確認 when the check saw it before it was listed.
bool needsRecheck(ListChangeKind kind);
// "追加", "削除", "移動", "コメント変更", "種別変更", "端子変更", "盤変更", "図面変更".
QString changeKindText(ListChangeKind kind);
// What changed, as the dialog, the checklist and the sheet say it: "端子 X1-3 → X1-5",
// "0500 から移動", "コメント 搬送 → 搬送モーター".
QString changeText(const ListChange &change);

// The headings of an import's columns, in the order device, comment, type, terminal,
// drawing, panel (empty for a column not taken).
using ListHeadingTexts = std::array<QString, 6>;

// One import of the I/O list into the check: its first, or a revision.
struct ListImport {
    int revision = 0; // 0 for the list the check began with; each import that changes it adds one
    qint64 time = 0;
    QString source; // the file's name, without its folder
    QString sheet;
    // The list's mapping, remembered for its next revision.
    ListHeadingTexts headings;
    std::vector<ListChange> changes;
    bool operator==(const ListImport &) const = default;
};

struct ListedDevice;
// How a revised list differs from the check's: one change per device and kind, in the
// revised list's order, then the devices removed in the old list's order. A signal
// (comment) found once in each list at different devices is readdressed, not removed and
// added; detail columns change only where both lists fill them, so that a list that gains a
// column changes nothing. A check without a listed device gets its first list: no changes.
std::vector<ListChange> listChanges(const CheckState &state, std::span<const ListedDevice> revised);

// The devices that changes set back to 要再確認, each with what changed, in the changes'
// order: those needsRecheck says, and one added that the check saw before it was listed.
std::vector<std::pair<RelayNumber, QStringList>> recheckReasons(
    const CheckState &state, std::span<const ListChange> changes);

} // namespace orvanel
